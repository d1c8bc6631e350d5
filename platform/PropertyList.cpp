/*
 * Writes a QVariant tree as an XML property list and reads one back, both sides recursing through
 * dicts and arrays and stopping at kMaxDepth containers. The writer drops nulls and invalid
 * values, makes strings and keys carriable in XML 1.0 and merges keys that become equal, so a file
 * read back writes out the same again; a value of any other type fails the write with a message.
 * Reader walks a QXmlStreamReader from the first element inside plist, and any error raised on the
 * stream makes the whole read return nothing. writeFile goes through QSaveFile, so a failed write
 * leaves the old file in place.
 */
#include "platform/PropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace lantu {

namespace {

bool isAbsent(const QVariant& value)
{
    // A JSON null converts to a QVariant of type Nullptr, which is valid, so both checks are
    // needed.
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

bool isXmlCharacter(char16_t c)
{
    // Below U+0020 only tab, line feed and carriage return pass; above it only the two
    // noncharacters U+FFFE and U+FFFF are refused. Surrogates never get here on their own, since
    // xmlSafe handles them first.
    return c >= 0x20 ? c != 0xFFFE && c != 0xFFFF : c == u'\t' || c == u'\n' || c == u'\r';
}

// XML 1.0 cannot carry most control characters, not even escaped, and the file's UTF-8 cannot carry half of a
// surrogate pair (a JSON text may hold one, "\ud800"). One such character in a text must not make the whole
// file unwritable: control characters are left out, a lone surrogate becomes U+FFFD.
QString xmlSafe(const QString& text)
{
    QString safe;
    safe.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            safe.append(c);
            safe.append(text.at(++i));
        } else if (c.isSurrogate()) {
            safe.append(QChar::ReplacementCharacter);
        } else if (isXmlCharacter(c.unicode())) {
            safe.append(c);
        }
    }
    return safe;
}

QString tooDeepError()
{
    return QStringLiteral("nested deeper than %1 levels").arg(PropertyList::kMaxDepth);
}

bool isContainer(const QVariant& value)
{
    // A QStringList counts as a container, so it costs a level and is written as an array of
    // strings.
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return true;
    default:
        return false;
    }
}

// A reader turns every carriage return of the file's text into a line feed, as XML wants; one written as a
// character reference reads back as itself.
void writeTextElement(QXmlStreamWriter& xml, const QString& name, const QString& text)
{
    xml.writeStartElement(name);
    // For example "a\rb" splits into "a" and "b" and is written as a&#13;b, which reads back as
    // "a\rb"; text without a carriage return is one part, written as it is.
    const QStringList parts = text.split(QLatin1Char('\r'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            xml.writeEntityReference(QStringLiteral("#13"));
        xml.writeCharacters(parts.at(i));
    }
    xml.writeEndElement();
}

// `depth` is the count of dicts and arrays that enclose the value; the reader reads at most kMaxDepth of them.
bool writeValue(QXmlStreamWriter& xml, const QVariant& value, int depth, QString* error);

// The keys as the file can carry them, in their own order and each once (keys that differ only in what the file
// cannot carry become one, with the value of the last of them), so what is read back writes the same file again.
QVariantMap storableEntries(const QVariantMap& map)
{
    QVariantMap entries;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (!isAbsent(it.value()))
            entries.insert(xmlSafe(it.key()), it.value());
    }
    return entries;
}

bool writeDictionary(QXmlStreamWriter& xml, const QVariantMap& map, int depth, QString* error)
{
    xml.writeStartElement(QStringLiteral("dict"));
    const QVariantMap entries = storableEntries(map);
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        writeTextElement(xml, QStringLiteral("key"), it.key());
        // Each value inside the dict is one level deeper than the dict itself.
        if (!writeValue(xml, it.value(), depth + 1, error))
            return false;
    }
    xml.writeEndElement();
    return true;
}

bool writeArray(QXmlStreamWriter& xml, const QVariantList& list, int depth, QString* error)
{
    xml.writeStartElement(QStringLiteral("array"));
    for (const QVariant& item : list) {
        if (isAbsent(item))
            continue;
        if (!writeValue(xml, item, depth + 1, error))
            return false;
    }
    xml.writeEndElement();
    return true;
}

bool writeValue(QXmlStreamWriter& xml, const QVariant& value, int depth, QString* error)
{
    // The top value is at depth 0, so the deepest container written sits at depth 255, the 256th
    // level; the reader refuses its 257th level the same way, so anything written reads back.
    if (depth == PropertyList::kMaxDepth && isContainer(value)) {
        if (error)
            *error = tooDeepError();
        return false;
    }
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
        return writeDictionary(xml, value.toMap(), depth, error);
    case QMetaType::QVariantHash: {
        // Copied into a map so a hash is written in sorted key order, the same as a dict.
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.constBegin(); it != hash.constEnd(); ++it)
            map.insert(it.key(), it.value());
        return writeDictionary(xml, map, depth, error);
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        // toList turns a QStringList into a list of string variants.
        return writeArray(xml, value.toList(), depth, error);
    case QMetaType::QString:
        // Strings pass through xmlSafe, then writeTextElement to keep their carriage returns.
        writeTextElement(xml, QStringLiteral("string"), xmlSafe(value.toString()));
        return true;
    case QMetaType::Bool:
        xml.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        // Signed and small types widen to qlonglong; the two unsigned 64-bit types below go
        // through toULongLong so large values are printed as they are instead of wrapping
        // negative.
        xml.writeTextElement(QStringLiteral("integer"), QString::number(value.toLongLong()));
        return true;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        xml.writeTextElement(QStringLiteral("integer"), QString::number(value.toULongLong()));
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        xml.writeTextElement(
            QStringLiteral("real"), QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest));
        return true;
    case QMetaType::QDateTime:
        // Dates are normalised to UTC before formatting, so the stored text carries no local
        // offset.
        xml.writeTextElement(QStringLiteral("date"), value.toDateTime().toUTC().toString(Qt::ISODate));
        return true;
    case QMetaType::QByteArray:
        // Base64 output is plain ASCII, so Latin-1 conversion keeps it intact.
        xml.writeTextElement(QStringLiteral("data"), QString::fromLatin1(value.toByteArray().toBase64()));
        return true;
    default:
        if (error)
            *error = QStringLiteral("a value of type %1 cannot be stored").arg(QString::fromLatin1(value.typeName()));
        return false;
    }
}

class Reader
{
public:
    explicit Reader(QIODevice& device)
        : m_xml(&device)
    {
    }

    // Everything before the first start element other than plist is skipped; that element is the
    // value, and anything after it is not read. For "<plist><string>x</string></plist>" the result
    // is "x".
    std::optional<QVariant> document(QString* error)
    {
        std::optional<QVariant> result;
        while (!m_xml.atEnd() && !result) {
            m_xml.readNext();
            if (m_xml.isStartElement() && m_xml.name() != QLatin1String("plist"))
                result = value();
        }
        // A document with no value is turned into an error, so a nullopt result always comes with
        // a message.
        if (!result && !m_xml.hasError())
            m_xml.raiseError(QStringLiteral("no value in the property list"));
        // Errors raised while reading the value also land here, so a partly read value is
        // discarded instead of returned.
        if (m_xml.hasError()) {
            if (error)
                *error = m_xml.errorString();
            return std::nullopt;
        }
        return result;
    }

private:
    // Called with the reader on a start element; leaves it on the matching end element.
    QVariant value()
    {
        // name is a view into the reader's current token, so it is copied into kind before
        // readElementText moves the reader on.
        const auto name = m_xml.name();
        if (name == QLatin1String("dict") || name == QLatin1String("array"))
            return container(name == QLatin1String("dict"));
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            const bool flag = name == QLatin1String("true");
            // Skipping to the end element keeps the invariant that value() leaves the reader on
            // the matching end tag.
            m_xml.skipCurrentElement();
            return flag;
        }
        const QString kind = name.toString();
        // readElementText raises an error when the element holds child elements, so a string or
        // integer cannot nest anything.
        const QString text = m_xml.readElementText();
        if (kind == QLatin1String("string"))
            return text;
        if (kind == QLatin1String("integer"))
            return integer(text);
        if (kind == QLatin1String("real"))
            return real(text);
        if (kind == QLatin1String("date"))
            return QDateTime::fromString(text, Qt::ISODate);
        // Data may be wrapped across lines; all whitespace is removed before decoding.
        if (kind == QLatin1String("data"))
            return QByteArray::fromBase64(text.simplified().remove(QLatin1Char(' ')).toLatin1());
        // A raised error ends the read; the invalid result is thrown away by document().
        m_xml.raiseError(QStringLiteral("unknown element <%1>").arg(kind));
        return {};
    }

    QVariant container(bool isDictionary)
    {
        // Checked before the increment: entering with m_depth 255 is the 256th container and still
        // allowed.
        if (m_depth == PropertyList::kMaxDepth) {
            m_xml.raiseError(tooDeepError());
            return {};
        }
        ++m_depth;
        QVariant result = isDictionary ? dictionary() : array();
        --m_depth;
        return result;
    }

    QVariant integer(const QString& text)
    {
        bool ok = false;
        // Whitespace around the digits is allowed; on a bad number the error stops the read and
        // the returned 0 is discarded.
        const qlonglong number = text.trimmed().toLongLong(&ok);
        if (!ok)
            m_xml.raiseError(QStringLiteral("bad integer \"%1\"").arg(text));
        return number;
    }

    QVariant real(const QString& text)
    {
        bool ok = false;
        const double number = text.trimmed().toDouble(&ok);
        if (!ok)
            m_xml.raiseError(QStringLiteral("bad real \"%1\"").arg(text));
        return number;
    }

    QVariant dictionary()
    {
        QVariantMap map;
        QString key;
        bool haveKey = false;
        // readNextStartElement returns false at the dict's end tag or on an error, ending the loop
        // either way.
        while (m_xml.readNextStartElement()) {
            if (!haveKey) {
                if (m_xml.name() != QLatin1String("key")) {
                    m_xml.raiseError(QStringLiteral("a dict entry without a key"));
                    return {};
                }
                // Entries alternate key then value; the key's text is held until its value
                // arrives.
                key = m_xml.readElementText();
                haveKey = true;
                continue;
            }
            // A repeated key keeps the last value read.
            map.insert(key, value());
            haveKey = false;
        }
        // An odd number of elements leaves a key pending at the end tag.
        if (haveKey)
            m_xml.raiseError(QStringLiteral("a key without a value"));
        return map;
    }

    QVariant array()
    {
        QVariantList list;
        // Each item comes from value(), which leaves the reader on its end tag, ready for the next
        // item.
        while (m_xml.readNextStartElement())
            list.append(value());
        return list;
    }

    QXmlStreamReader m_xml;
    int m_depth = 0;
};

} // namespace

// Counts containers from the top: a dict holding an array needs levels 2, since with levels 1 the
// array is checked with 0 left and fails; any non-container passes even at 0.
bool PropertyList::nestsWithin(const QVariant& value, int levels)
{
    if (!isContainer(value))
        return true;
    if (levels == 0)
        return false;
    const auto within = [levels](const QVariant& item) { return nestsWithin(item, levels - 1); };
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        return std::all_of(map.cbegin(), map.cend(), within);
    }
    case QMetaType::QVariantHash: {
        const QVariantHash hash = value.toHash();
        return std::all_of(hash.cbegin(), hash.cend(), within);
    }
    // Reached for QVariantList and QStringList, the only other containers.
    default: {
        const QVariantList list = value.toList();
        return std::all_of(list.cbegin(), list.cend(), within);
    }
    }
}

std::optional<QVariant> PropertyList::read(QIODevice& device, QString* error)
{
    return Reader(device).document(error);
}

std::optional<QVariant> PropertyList::readFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    // Parse errors overwrite error the same way as the open failure.
    return read(file, error);
}

std::optional<QVariantMap> PropertyList::readDictionaryFile(const QString& path, QString* error)
{
    const std::optional<QVariant> value = readFile(path, error);
    if (!value)
        return std::nullopt;
    // Reading succeeded, so only the shape is wrong; a top-level array or string is refused here.
    if (value->typeId() != QMetaType::QVariantMap) {
        if (error)
            *error = QStringLiteral("the property list does not hold a dictionary");
        return std::nullopt;
    }
    return value->toMap();
}

bool PropertyList::write(QIODevice& device, const QVariant& value, QString* error)
{
    QXmlStreamWriter xml(&device);
    xml.setAutoFormatting(true);
    // A negative indent makes QXmlStreamWriter indent with tabs.
    xml.setAutoFormattingIndent(-1);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    // The header is already on the device when an absent top value fails, so a failed write leaves
    // a partial document.
    if (isAbsent(value)) {
        if (error)
            *error = QStringLiteral("nothing to store");
        return false;
    }
    if (!writeValue(xml, value, 0, error))
        return false;
    xml.writeEndElement();
    xml.writeEndDocument();
    // Write failures of the device show up as a writer error; the message is taken from the device
    // itself.
    if (xml.hasError()) {
        if (error)
            *error = device.errorString();
        return false;
    }
    return true;
}

bool PropertyList::writeFile(const QString& path, const QVariant& value, QString* error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!write(file, value, error)) {
        // Throws away the temporary file so the existing file stays as it was.
        file.cancelWriting();
        return false;
    }
    // The rename happens here; if it fails, the old file is still in place.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace lantu
