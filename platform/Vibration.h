#pragma once

#include <QtGlobal>

namespace lantu {

// The phone's vibration. A desktop cannot vibrate, so it does nothing but count, for tests.
class Vibration final
{
public:
    Vibration() = default;
    Q_DISABLE_COPY_MOVE(Vibration)

    void vibrate() { ++m_count; }
    int count() const { return m_count; }

    static Vibration* instance();
    static void setInstance(Vibration* vibration);

private:
    int m_count = 0;
};

} // namespace lantu
