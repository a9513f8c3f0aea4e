#include "accounts.h"

#include "appserver/sql/textliteral.h"
#include "protocol/datapacket.h"

#include <QThread>
#include <QVariant>

namespace qadrex::appserver {

namespace {

// The forwarders' accounts live in the forwarder table: name ppu, password ppp.
const QString kAccountTable = QStringLiteral("wlh");

// The first row of a packet as variants (empty when there is none).
class FirstRow : public protocol::DataPacketVisitor {
public:
    QVariantList values;
    bool done = false;
    void onFields(const QList<protocol::FieldDef>& fields) override { m_count = int(fields.size()); }
    void onRowBegin() override {
        if (!done)
            values = QVariantList(m_count);
    }
    void onRowEnd() override { done = true; }
    void onNull(int) override {}
    void onInt(int c, std::int64_t v) override { set(c, QVariant(qlonglong(v))); }
    void onDouble(int c, double v) override { set(c, v); }
    void onBool(int c, bool v) override { set(c, v); }
    void onText(int c, QByteArrayView utf8) override { set(c, QString::fromUtf8(utf8)); }
    void onBytes(int c, QByteArrayView bytes) override { set(c, bytes.toByteArray()); }

private:
    void set(int column, QVariant v) {
        if (!done && column < values.size())
            values[column] = std::move(v);
    }
    int m_count = 0;
};

QVariantList firstRow(SqlWork& sql, const QString& statement) {
    FirstRow row;
    protocol::readDataPacket(sql.openAll(statement).packet, row);
    return row.done ? row.values : QVariantList();
}

// Compares every byte whatever the first difference, so timing tells nothing about the password.
// An empty password never matches: accounts without one cannot be signed in to.
bool sameSecret(const QString& given, const QString& stored) {
    const QByteArray x = given.toUtf8();
    const QByteArray y = stored.toUtf8();
    if (x.isEmpty() || x.size() != y.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < x.size(); ++i)
        diff |= uchar(x[i]) ^ uchar(y[i]);
    return diff == 0;
}

} // namespace

SignInOutcome checkSignIn(SqlWork& sql, const QString& user, const QString& password) {
    SignInOutcome outcome;
    const QVariantList row =
        firstRow(sql, QStringLiteral("select wlhid,dm,mc,ppu,ppp from ") + kAccountTable +
                          QStringLiteral(" where ppu=") + tsql::TextLiteral(user));
    if (row.isEmpty())
        return outcome;
    if (!sameSecret(password, row[4].toString())) {
        outcome.status = SignInStatus::WrongPassword;
        return outcome;
    }
    outcome.status = SignInStatus::SignedIn;
    outcome.account = {row[0].toInt(), row[1].toString(), row[2].toString(), row[3].toString()};
    return outcome;
}

AccountChangeStatus changeAccount(SqlWork& sql, int forwarderId, const QString& oldName,
                                  const QString& oldPassword, const QString& newName,
                                  const QString& newPassword, bool apply) {
    const QString id = QString::number(forwarderId);
    const QVariantList row = firstRow(sql, QStringLiteral("select ppu,ppp from ") + kAccountTable +
                                               QStringLiteral(" where wlhid=") + id);
    if (row.isEmpty() || row[0].toString().toLower() != oldName.toLower())
        return AccountChangeStatus::WrongName;
    if (!sameSecret(oldPassword, row[1].toString()))
        return AccountChangeStatus::WrongPassword;
    // Another forwarder with the new name; the forwarder's own current name is no conflict.
    if (!firstRow(sql, QStringLiteral("select wlhid from ") + kAccountTable +
                           QStringLiteral(" where wlhid<>") + id + QStringLiteral(" and ppu=") +
                           tsql::TextLiteral(newName))
             .isEmpty())
        return AccountChangeStatus::NameTaken;
    if (apply)
        sql.execute(QStringLiteral("update ") + kAccountTable + QStringLiteral(" set ppu=") +
                    tsql::TextLiteral(newName) + QStringLiteral(",ppp=") + tsql::TextLiteral(newPassword) +
                    QStringLiteral(" where wlhid=") + id);
    return AccountChangeStatus::Changed;
}

SignInOutcome throttledSignIn(SignInThrottle& throttle, SqlWork& sql, const QString& address,
                              const QString& user, const QString& password) {
    throttle.wait(address, user);
    const SignInOutcome outcome = checkSignIn(sql, user, password);
    if (outcome.status == SignInStatus::SignedIn)
        throttle.succeeded(address, user);
    else
        throttle.failed(address, user, SignInThrottle::Clock::now());
    return outcome;
}

QString SignInThrottle::keyOf(const QString& address, const QString& account) {
    // Account names compare without letter case, as the lookup does.
    return address + QLatin1Char('\n') + account.toLower();
}

std::chrono::milliseconds SignInThrottle::delayAfter(int failures) const {
    if (failures <= 0)
        return std::chrono::milliseconds(0);
    auto delay = m_base;
    for (int i = 1; i < failures && delay < m_cap; ++i)
        delay *= 2;
    return std::min(delay, m_cap);
}

std::chrono::milliseconds SignInThrottle::waitFor(const QString& address, const QString& account,
                                                  Clock::time_point now) {
    QMutexLocker lock(&m_mutex);
    const auto it = m_entries.constFind(keyOf(address, account));
    if (it == m_entries.cend() || it->readyAt <= now)
        return std::chrono::milliseconds(0);
    return std::chrono::ceil<std::chrono::milliseconds>(it->readyAt - now);
}

void SignInThrottle::failed(const QString& address, const QString& account, Clock::time_point now) {
    QMutexLocker lock(&m_mutex);
    prune(now);
    Entry& e = m_entries[keyOf(address, account)];
    ++e.failures;
    e.readyAt = now + delayAfter(e.failures);
}

void SignInThrottle::succeeded(const QString& address, const QString& account) {
    QMutexLocker lock(&m_mutex);
    m_entries.remove(keyOf(address, account));
}

void SignInThrottle::wait(const QString& address, const QString& account) {
    const auto delay = waitFor(address, account, Clock::now());
    if (delay.count() > 0)
        QThread::msleep(static_cast<unsigned long>(delay.count()));
}

void SignInThrottle::prune(Clock::time_point now) {
    // Records long past their wait are forgotten, so guessing many names cannot grow the table forever.
    if (m_entries.size() < 10000)
        return;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->readyAt + std::chrono::minutes(15) < now)
            it = m_entries.erase(it);
        else
            ++it;
    }
}

} // namespace qadrex::appserver
