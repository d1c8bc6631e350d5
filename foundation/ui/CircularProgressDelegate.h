#pragma once

namespace lantu {

// What a progress ring tells its owner at every step, the last one included; the owner reads the ring's
// progress to learn whether it has run out.
class CircularProgressDelegate
{
public:
    virtual ~CircularProgressDelegate() = default;

    virtual void didUpdateProgressView() = 0;

protected:
    CircularProgressDelegate() = default;
};

} // namespace lantu
