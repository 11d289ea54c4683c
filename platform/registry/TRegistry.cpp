#include "platform/registry/TRegistry.h"

#include "platform/sysutils/Exceptions.h"

#include <QFileInfo>
#include <QSettings>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace {

QString keyOf(const QString &section, const QString &name)
{
    return section + QLatin1Char('/') + name;
}

// Every access opens the store afresh: QSettings keeps one parsed copy per file
// in the process, and a fresh object reports the outcome of its own sync only.
std::unique_ptr<QSettings> openStore(const QString &organisation, const QString &application)
{
    return std::make_unique<QSettings>(
        QSettings::NativeFormat, QSettings::UserScope, organisation, application);
}

std::optional<int> parseHex(QStringView digits)
{
    // Eight digits at most: a stored number is 32 bits, so 0xFFFFFFFF is -1.
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    quint32 value = 0;
    for (QChar c : digits) {
        const int digit = QStringView(u"0123456789abcdef").indexOf(c.toLower());
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + quint32(digit);
    }
    return int(value);
}

std::optional<int> parseDecimal(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

} // namespace

bool TRegistry::openKey(const QString &path, bool canCreate)
{
    closeKey();
    QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.front().compare(QLatin1String("SOFTWARE"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    if (parts.size() != 2)
        return false;
    auto store = openStore(parts.at(0), parts.at(1));
    // The file appears with the first value written; until then the key exists only for us.
    if (!canCreate && !QFileInfo::exists(store->fileName()))
        return false;
    m_organisation = parts.at(0);
    m_application = parts.at(1);
    return true;
}

void TRegistry::closeKey()
{
    // Writes still held by an update that was not ended are dropped with the key.
    m_updating = false;
    m_pending.clear();
    m_organisation.clear();
    m_application.clear();
}

void TRegistry::requireOpen() const
{
    if (!isOpen())
        throw ERegistryException(QStringLiteral("Clé de registre non ouverte"));
}

bool TRegistry::sectionExists(const QString &section) const
{
    requireOpen();
    return openStore(m_organisation, m_application)->childGroups().contains(section);
}

bool TRegistry::valueExists(const QString &section, const QString &name) const
{
    requireOpen();
    return openStore(m_organisation, m_application)->contains(keyOf(section, name));
}

QString TRegistry::readString(const QString &section, const QString &name, const QString &defaultValue) const
{
    requireOpen();
    const auto store = openStore(m_organisation, m_application);
    const QString key = keyOf(section, name);
    if (!store->contains(key))
        return defaultValue;
    // Unquoted commas make a list and "@Variant(...)" any other type: neither is text.
    const QVariant value = store->value(key);
    if (value.typeId() != QMetaType::QString)
        throw ERegistryException(QStringLiteral("Type de données incorrect pour '%1'").arg(name));
    const QString text = value.toString();
    const qsizetype end = text.indexOf(QChar(0));
    return end < 0 ? text : text.left(end);
}

int TRegistry::textToInteger(const QString &text, int defaultValue)
{
    std::optional<int> value;
    if (text.size() > 2 && (text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X"))))
        value = parseHex(QStringView(text).mid(2));
    else
        value = parseDecimal(text);
    return value.value_or(defaultValue);
}

int TRegistry::readInteger(const QString &section, const QString &name, int defaultValue) const
{
    requireOpen();
    if (!valueExists(section, name))
        return defaultValue;
    return textToInteger(readString(section, name, QString()), defaultValue);
}

bool TRegistry::readBool(const QString &section, const QString &name, bool defaultValue) const
{
    return readInteger(section, name, defaultValue ? 1 : 0) != 0;
}

void TRegistry::writeString(const QString &section, const QString &name, const QString &value)
{
    requireOpen();
    // Whether the write creates its section is decided at the write, as when each value went alone.
    const bool sectionExisted = (m_updating && !m_pending.isEmpty()) || sectionExists(section);
    if (!m_updating) {
        store({{section, name, value}}, sectionExisted);
        return;
    }
    if (m_pending.isEmpty())
        m_firstSectionExisted = sectionExisted;
    m_pending.append({section, name, value});
}

void TRegistry::beginUpdate()
{
    requireOpen();
    m_updating = true;
    m_pending.clear();
}

void TRegistry::endUpdate()
{
    m_updating = false;
    const QList<PendingWrite> writes = std::exchange(m_pending, {});
    if (!writes.isEmpty())
        store(writes, m_firstSectionExisted);
}

// All of `writes` go to the file in one sync; on failure none of them stays, and the error
// is the first write's, as it would have been had each been written on its own.
void TRegistry::store(const QList<PendingWrite> &writes, bool firstSectionExisted)
{
    requireOpen();
    const PendingWrite &first = writes.front();
    bool accessFailed = false;
    QList<std::optional<QVariant>> previous;
    previous.reserve(writes.size());
    {
        const auto store = openStore(m_organisation, m_application);
        for (const PendingWrite &write : writes) {
            const QString key = keyOf(write.section, write.name);
            previous.append(store->contains(key) ? std::optional(store->value(key)) : std::nullopt);
            store->setValue(key, write.value);
        }
        store->sync();
        if (store->status() == QSettings::NoError)
            return;
        // An access error is the write's own: Qt drops the pending values, so a retry would report
        // success for values that never reached the file.
        accessFailed = store->status() == QSettings::AccessError;
    }
    // A store that read a damaged file keeps reporting that, hiding the outcome of the write;
    // a second object retries the pending write and reports on it alone.
    const auto check = openStore(m_organisation, m_application);
    if (!accessFailed) {
        check->sync();
        if (check->status() == QSettings::NoError)
            return;
    }
    // The process shares one copy of the file's values: take back what did not reach the file,
    // the last write first, so that a value written twice gets back what it held before both.
    for (qsizetype i = writes.size() - 1; i >= 0; --i) {
        const QString key = keyOf(writes.at(i).section, writes.at(i).name);
        if (previous.at(i))
            check->setValue(key, *previous.at(i));
        else
            check->remove(key);
    }
    if (!firstSectionExisted)
        throw ERegistryException(QStringLiteral("Erreur de création de la clé %1").arg(first.section));
    throw ERegistryException(QStringLiteral("Erreur à définition des données pour '%1'").arg(first.name));
}

void TRegistry::writeInteger(const QString &section, const QString &name, int value)
{
    writeString(section, name, QString::number(value));
}

void TRegistry::writeBool(const QString &section, const QString &name, bool value)
{
    writeString(section, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}
