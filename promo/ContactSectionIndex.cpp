/*
 * Groups names into the sections of ICU's alphabetic index for a locale. The constructor builds
 * ICU's immutable index and maps each ICU bucket to a section. Buckets with a normal label get the
 * next section number and give their label as its title; every other bucket goes to the closing
 * "#" section. sectionForName asks ICU for a name's bucket and translates it through that map.
 * When ICU fails, "#" is the only section and every name falls into it.
 */
#include "promo/ContactSectionIndex.h"

#include "promo/PromoLogging.h"

#include <QHash>
#include <QList>

#include <limits>

#include <unicode/alphaindex.h>
#include <unicode/locid.h>

namespace lantu {

struct ContactSectionIndex::Index
{
    std::unique_ptr<icu::AlphabeticIndex::ImmutableIndex> immutable;
    // ICU bucket number → our section; buckets that are no letter map to the last section.
    QList<quint32> sectionOfBucket;
};

namespace {

QString fromIcu(const icu::UnicodeString& text)
{
    // Copies the UTF-16 buffer: QChar and ICU's UChar are both 16-bit code units.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace

ContactSectionIndex::ContactSectionIndex(const QString& localeName)
    : m_index(std::make_unique<Index>())
{
    UErrorCode status = U_ZERO_ERROR;
    icu::AlphabeticIndex index(icu::Locale(localeName.toUtf8().constData()), status);
    if (U_SUCCESS(status))
        m_index->immutable.reset(index.buildImmutableIndex(status));
    // A failed status and a null index both lead to the "#"-only fallback.
    if (U_FAILURE(status) || !m_index->immutable) {
        qCWarning(lcPromo) << "no alphabetic index for the locale" << localeName << u_errorName(status);
        m_index->immutable.reset();
        m_titles = { QStringLiteral("#") };
        return;
    }
    const int32_t buckets = m_index->immutable->getBucketCount();
    for (int32_t i = 0; i < buckets; ++i) {
        const icu::AlphabeticIndex::Bucket* bucket = m_index->immutable->getBucket(i);
        if (bucket && bucket->getLabelType() == U_ALPHAINDEX_NORMAL) {
            // Normal labels are numbered by how many titles come before them. Example: buckets
            // [underflow, A, B, overflow] map to [max, 0, 1, max], and the loop below turns max
            // into 2, with titles [A, B, #].
            m_index->sectionOfBucket.append(quint32(m_titles.size()));
            m_titles.append(fromIcu(bucket->getLabel()));
        } else {
            // The number of "#" is only known once every normal label is counted, so a placeholder
            // is stored for now.
            m_index->sectionOfBucket.append(std::numeric_limits<quint32>::max());
        }
    }
    const quint32 last = quint32(m_titles.size());
    for (quint32& section : m_index->sectionOfBucket) {
        if (section == std::numeric_limits<quint32>::max())
            section = last;
    }
    m_titles.append(QStringLiteral("#"));
}

ContactSectionIndex::~ContactSectionIndex() = default;

quint32 ContactSectionIndex::sectionForName(const QString& name) const
{
    // The titles always end with "#", so this is its section.
    const quint32 last = quint32(m_titles.size() - 1);
    if (!m_index->immutable || name.isEmpty())
        return last;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text(reinterpret_cast<const UChar*>(name.utf16()), int32_t(name.size()));
    const int32_t bucket = m_index->immutable->getBucketIndex(text, status);
    // A bucket number outside the map also goes to "#".
    if (U_FAILURE(status) || bucket < 0 || bucket >= m_index->sectionOfBucket.size())
        return last;
    return m_index->sectionOfBucket.at(bucket);
}

} // namespace lantu
