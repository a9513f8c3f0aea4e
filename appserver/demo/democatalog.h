#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qadrex::demo {

/** A small deterministic generator, so two demo databases made on the same day hold the same data. */
class DemoRandom {
public:
    explicit DemoRandom(quint32 seed) : m_state(seed ? seed : 1u) {}
    /** A number in [0, n). */
    int below(int n);
    /** A number in [low, high] rounded to the given decimals. */
    double between(double low, double high, int decimals);
    const QString& pick(const QStringList& values) { return values.at(below(int(values.size()))); }

private:
    quint32 m_state;
};

/** A forwarder of the demo database; parentId is 0 for a forwarder that signs in itself. */
struct DemoForwarder {
    int id;
    QString code;
    QString name;
    QString shortName;
    QString user; // empty: a sub-forwarder without its own account
    QString password;
    int parentId;
};

/** Goods kinds the demo records are drawn from. */
struct DemoGoods {
    QString name;
    QString article;
    QString packing;
    QString marks;
    double kgPerCarton;
    double m3PerCarton;
    QString style;
    QString colour;
    QString size;
    QString dimensions; // carton length, width, height in cm
};

/** A vessel with its Chinese and English name. */
struct DemoVessel {
    QString chineseName;
    QString englishName;
    QString owner; // container owner code
};

/** A port with its UN/LOCODE, as table gk lists it. */
struct DemoPort {
    QString code;
    QString englishName;
    QString chineseName;
    QString country;
};

const QList<DemoForwarder>& demoForwarders();
const QList<DemoGoods>& demoGoods();
const QList<DemoVessel>& demoVessels();
const QList<DemoPort>& demoPorts();
/** Ports of discharge used by the demo containers; a few are deliberately missing from gk. */
const QStringList& demoDischargePorts();
const QStringList& demoDeliverers();
const QStringList& demoTrucks();
const QStringList& demoRemarks();

/** Forwarder ids of a signing-in forwarder: itself first, then its sub-forwarders. */
QList<int> demoForwarderFamily(int forwarderId);

} // namespace qadrex::demo
