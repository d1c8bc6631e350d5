/*
 * Parses a vCard stream one physical line at a time. addLine gathers folded and soft-broken lines
 * into one logical line, but only for kept properties. takeLogicalLine splits that line into name,
 * parameters and value, takeProperty fills the open card, and endCard closes the card and gives it
 * a record id. finish must follow the last line, or the last property and a card without END are
 * lost.
 */
#include "platform/VCardReader.h"

#include <QCryptographicHash>
#include <QIODevice>
#include <QStringDecoder>

#include <limits>

namespace lantu {

namespace {

bool isKeptProperty(const QByteArray& name)
{
    // Compared against names that propertyName has already stripped of their group and
    // upper-cased. BEGIN and END must stay in the list, or cards would never open or close.
    static const QList<QByteArray> kept { "BEGIN", "END", "FN", "N", "TEL", "UID" };
    return kept.contains(name);
}

// The property's name without its group ("item1.TEL" is TEL), in capitals.
QByteArray propertyName(const QByteArray& line)
{
    // The name stops at the first ':' or ';', so "TEL;TYPE=CELL:…" gives TEL.
    qsizetype end = 0;
    while (end < line.size() && line.at(end) != ':' && line.at(end) != ';')
        ++end;
    QByteArray name = line.left(end).trimmed().toUpper();
    const qsizetype dot = name.lastIndexOf('.');
    return dot >= 0 ? name.mid(dot + 1) : name;
}

bool isQuotedPrintable(const QList<QByteArray>& params)
{
    for (const QByteArray& param : params) {
        const QByteArray upper = param.trimmed().toUpper();
        // Both the bare 2.1 parameter and the ENCODING= form count.
        if (upper == "QUOTED-PRINTABLE" || upper == "ENCODING=QUOTED-PRINTABLE")
            return true;
    }
    return false;
}

QByteArray charsetOf(const QList<QByteArray>& params)
{
    for (const QByteArray& param : params) {
        // The charset keeps its own case; mid(8) drops the eight characters of "CHARSET=".
        if (param.trimmed().toUpper().startsWith("CHARSET="))
            return param.trimmed().mid(8);
    }
    return QByteArrayLiteral("UTF-8");
}

QByteArray decodeQuotedPrintable(const QByteArray& value)
{
    QByteArray out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        // An '=' with two characters after it and valid hex becomes one byte: "=C3=A9" gives bytes
        // C3 A9. An '=' followed by anything else is kept as it is.
        if (c == '=' && i + 2 < value.size()) {
            bool ok = false;
            const int byte = value.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(byte));
                i += 2;
                continue;
            }
        }
        // A last "=" is a soft line break.
        if (c == '=' && i + 1 == value.size())
            continue;
        out.append(c);
    }
    return out;
}

QString decodeText(const QByteArray& bytes, const QByteArray& charset)
{
    // An unknown charset name falls back to UTF-8 instead of failing.
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}

// Splits at separators not escaped with a backslash; the parts keep their escapes.
QStringList splitUnescaped(const QString& value, QChar separator)
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // The backslash and its next character stay together, so "Doe\;Jr;John" splits into
        // "Doe\;Jr" and "John".
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            current.append(c).append(value.at(++i));
        } else if (c == separator) {
            parts.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    // The last part is always added, so an empty value gives one empty part.
    parts.append(current);
    return parts;
}

QString unescaped(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        QChar c = value.at(i);
        // The backslash is dropped and the next character taken as it is, except n or N, which
        // becomes a line end. A lone backslash at the end stays.
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            c = value.at(++i);
            if (c == QLatin1Char('n') || c == QLatin1Char('N'))
                c = QLatin1Char('\n');
        }
        out.append(c);
    }
    return out;
}

// Line ends and other control characters would break a row of the list into pieces.
QString cleanName(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : unescaped(value)) {
        // This also removes the line ends that unescaped makes from "\n".
        if (c.category() != QChar::Other_Control)
            out.append(c);
    }
    return out.trimmed();
}

// Full-width digits and signs become their plain forms; a "tel:" address loses its scheme and parameters.
QString cleanNumber(const QString& value)
{
    QString number = unescaped(value).trimmed();
    if (number.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
        number = number.mid(4).section(QLatin1Char(';'), 0, 0);
    // NFKC turns full-width forms into plain ones, e.g. "１２３" into "123".
    return number.normalized(QString::NormalizationForm_KC).trimmed();
}

} // namespace

QList<AddressBookPerson> VCardReader::read(QIODevice* device)
{
    VCardReader reader;
    // A null device gives an empty list. readLine keeps the '\n', which is chopped here; addLine
    // drops a '\r'.
    while (device && !device->atEnd()) {
        QByteArray line = device->readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        reader.addLine(line);
    }
    reader.finish();
    return reader.m_people;
}

void VCardReader::addLine(const QByteArray& rawLine)
{
    const QByteArray line = rawLine.endsWith('\r') ? rawLine.chopped(1) : rawLine;
    // A quoted-printable value ending in '=' goes on to the next physical line. The '=' is dropped
    // and the line is joined as it is, with no unfolding.
    if (m_softBreak) {
        m_logical.chop(1);
        m_logical.append(line);
        m_softBreak = line.endsWith('=');
        return;
    }
    // A line starting with a space or tab folds onto the property before it, without its first
    // character. Lines of skipped properties such as photos are never gathered.
    if (!line.isEmpty() && (line.at(0) == ' ' || line.at(0) == '\t')) {
        if (m_logicalKept)
            m_logical.append(line.mid(1));
        return;
    }
    // A new property starts, so the previous logical line is complete and is handled first.
    takeLogicalLine();
    m_logicalKept = isKeptProperty(propertyName(line));
    m_logical = m_logicalKept ? line : QByteArray();
    const qsizetype colon = line.indexOf(':');
    // The soft break applies only when the parameters before the colon name QUOTED-PRINTABLE; a
    // plain value ending in '=' does not continue.
    m_softBreak
        = m_logicalKept && colon > 0 && line.endsWith('=') && line.left(colon).toUpper().contains("QUOTED-PRINTABLE");
}

void VCardReader::finish()
{
    takeLogicalLine();
    m_softBreak = false;
    endCard();
}

void VCardReader::takeLogicalLine()
{
    if (!m_logicalKept)
        return;
    m_logicalKept = false;
    const QByteArray line = std::exchange(m_logical, QByteArray());
    const qsizetype colon = line.indexOf(':');
    // A kept line without ':' carries no value and is dropped.
    if (colon < 0)
        return;
    QList<QByteArray> params = line.left(colon).split(';');
    // The first piece is the property name itself; the pieces after it are the parameters.
    params.removeFirst();
    takeProperty(propertyName(line), params, line.mid(colon + 1));
}

void VCardReader::takeProperty(const QByteArray& name, const QList<QByteArray>& params, const QByteArray& rawValue)
{
    if (name == "BEGIN" || name == "END") {
        // BEGIN or END of other objects, e.g. VCALENDAR, changes nothing. BEGIN:VCARD while a card
        // is open closes that card first, so a missing END loses no card.
        const bool isCard = rawValue.trimmed().toUpper() == "VCARD";
        if (isCard)
            endCard();
        if (isCard && name == "BEGIN")
            m_inCard = true;
        return;
    }
    if (!m_inCard)
        return;
    const QByteArray bytes = isQuotedPrintable(params) ? decodeQuotedPrintable(rawValue) : rawValue;
    const QString value = decodeText(bytes, charsetOf(params));
    AddressBookPerson& person = m_card.person;
    if (name == "FN") {
        person.compositeName = cleanName(value);
    } else if (name == "N") {
        const QStringList parts = splitUnescaped(value, QLatin1Char(';'));
        // The first component is the family name and the second the given name. value() gives an
        // empty string for a missing one.
        person.lastName = cleanName(parts.value(0));
        person.firstName = cleanName(parts.value(1));
    } else if (name == "TEL") {
        const QString number = cleanNumber(value);
        if (!number.isEmpty())
            person.phones.append(number);
    } else if (name == "UID") {
        // The UID is taken undecoded, as it only feeds the identity.
        m_card.uid = rawValue.trimmed();
    }
}

void VCardReader::endCard()
{
    if (!m_inCard)
        return;
    m_inCard = false;
    Card card = std::exchange(m_card, Card());
    QByteArray identity;
    // With a UID, only the UID decides the id, so edited names or numbers keep it. Without one,
    // any change to names or numbers changes the id.
    if (!card.uid.isEmpty()) {
        identity = "uid\x1f" + card.uid;
    } else {
        const AddressBookPerson& p = card.person;
        // Unit and record separators keep fields apart, so "Ann Lee"+"" and "Ann"+" Lee" give
        // different identities.
        identity = (QStringList { p.compositeName, p.lastName, p.firstName, p.phones.join(QChar(0x1e)) })
                       .join(QChar(0x1f))
                       .toUtf8();
    }
    card.person.recordID = freeRecordId(recordIdFor(identity));
    m_people.append(std::move(card.person));
}

qint32 VCardReader::recordIdFor(const QByteArray& identity)
{
    const QByteArray digest = QCryptographicHash::hash(identity, QCryptographicHash::Sha1);
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | quint8(digest.at(i));
    // The first four SHA-1 bytes are read big-endian with the top bit cleared. A digest starting
    // 80 00 00 00 gives 0, which becomes 1, so ids stay in 1 … 2^31−1.
    const qint32 id = qint32(value & 0x7fffffffu);
    return id == 0 ? 1 : id;
}

qint32 VCardReader::freeRecordId(qint32 id)
{
    while (m_usedIds.contains(id))
        id = id == std::numeric_limits<qint32>::max() ? 1 : id + 1;
    m_usedIds.insert(id);
    return id;
}

} // namespace lantu
