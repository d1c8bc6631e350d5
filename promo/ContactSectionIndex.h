#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace lantu {

// The alphabetic index of a locale (ICU's), as the contact list groups names: one section per index
// letter in the locale's order (Chinese names fall under the initial of their pinyin in a Chinese
// locale), and one last section "#" for every name that belongs to no letter. Not shared; any thread.
class ContactSectionIndex final
{
public:
    explicit ContactSectionIndex(const QString& localeName);
    ~ContactSectionIndex();
    Q_DISABLE_COPY_MOVE(ContactSectionIndex)

    // The section titles, "#" last.
    QStringList titles() const { return m_titles; }
    quint32 sectionForName(const QString& name) const;

private:
    struct Index;
    std::unique_ptr<Index> m_index;
    QStringList m_titles;
};

} // namespace lantu
