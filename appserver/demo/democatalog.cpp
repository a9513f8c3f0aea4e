#include "democatalog.h"

#include <cmath>

namespace qadrex::demo {

int DemoRandom::below(int n) {
    // xorshift32: fixed sequence on every platform, unlike the standard distributions
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return n > 0 ? int(m_state % quint32(n)) : 0;
}

double DemoRandom::between(double low, double high, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const int steps = int(std::lround((high - low) * scale));
    return std::round((low * scale) + below(steps + 1)) / scale;
}

const QList<DemoForwarder>& demoForwarders() {
    static const QList<DemoForwarder> forwarders{
        {1, QStringLiteral("HD001"), QStringLiteral("上海远航国际货运代理有限公司"),
         QStringLiteral("远航货代"), QStringLiteral("yuanhang"), QStringLiteral("Yh2024demo"), 0},
        {2, QStringLiteral("HD002"), QStringLiteral("宁波海通物流有限公司"), QStringLiteral("海通物流"),
         QStringLiteral("haitong"), QStringLiteral("Ht-5678"), 0},
        {3,
         QStringLiteral("HD001-NB"),
         QStringLiteral("远航货代宁波分公司"),
         QStringLiteral("远航宁波"),
         {},
         {},
         1},
        {4,
         QStringLiteral("HD001-SC"),
         QStringLiteral("远航供应链管理(上海)有限公司"),
         QStringLiteral("远航供应链"),
         {},
         {},
         1},
        {5,
         QStringLiteral("HD002-BG"),
         QStringLiteral("宁波海通报关行"),
         QStringLiteral("海通报关"),
         {},
         {},
         2},
    };
    return forwarders;
}

QList<int> demoForwarderFamily(int forwarderId) {
    QList<int> ids{forwarderId};
    for (const DemoForwarder& forwarder : demoForwarders())
        if (forwarder.parentId == forwarderId)
            ids.append(forwarder.id);
    return ids;
}

const QList<DemoGoods>& demoGoods() {
    static const QList<DemoGoods> goods{
        {QStringLiteral("男式针织衫"), QStringLiteral("KN-2301"), QStringLiteral("纸箱"),
         QStringLiteral("YH/KN2301/LOS ANGELES/C/NO.1-UP"), 12.5, 0.086, QStringLiteral("M2301"),
         QStringLiteral("藏青"), QStringLiteral("M-XXL"), QStringLiteral("60×40×36")},
        {QStringLiteral("LED台灯"), QStringLiteral("LT-880"), QStringLiteral("纸箱"), QStringLiteral("N/M"),
         8.2, 0.054, QStringLiteral("LT880-W"), QStringLiteral("白色"), QStringLiteral("均码"),
         QStringLiteral("45×38×32")},
        {QStringLiteral("不锈钢保温杯"), QStringLiteral("SV-500"), QStringLiteral("纸箱"),
         QStringLiteral("HT/SV500/HAMBURG"), 15.0, 0.062, QStringLiteral("SV500"), QStringLiteral("银色"),
         QStringLiteral("500ML"), QStringLiteral("52×36×33")},
        {QStringLiteral("儿童塑料玩具"), QStringLiteral("TY-1208"), QStringLiteral("纸箱"),
         QStringLiteral("TOYS/ROTTERDAM/NO.1-UP"), 6.8, 0.095, QStringLiteral("TY1208"),
         QStringLiteral("混色"), QStringLiteral("均码"), QStringLiteral("62×45×34")},
        {QStringLiteral("五金工具套装"), QStringLiteral("HW-3320"), QStringLiteral("木箱"),
         QStringLiteral("HW3320/SINGAPORE/C/NO."), 38.0, 0.072, QStringLiteral("HW3320"),
         QStringLiteral("红黑"), QStringLiteral("32件套"), QStringLiteral("48×40×38")},
        {QStringLiteral("涤纶面料"), QStringLiteral("FB-7012"), QStringLiteral("编织袋"),
         QStringLiteral("N/M"), 25.0, 0.110, QStringLiteral("FB7012"), QStringLiteral("米白"),
         QStringLiteral("150CM"), QStringLiteral("110×30×30")},
        {QStringLiteral("陶瓷餐具"), QStringLiteral("CT-0456"), QStringLiteral("纸箱"),
         QStringLiteral("CT0456/FRAGILE/NEW YORK"), 18.6, 0.048, QStringLiteral("CT0456"),
         QStringLiteral("白色"), QStringLiteral("16件套"), QStringLiteral("40×40×30")},
        {QStringLiteral("电动自行车配件"), QStringLiteral("EB-2209"), QStringLiteral("托盘"),
         QStringLiteral("EB2209/DUBAI"), 42.0, 0.180, QStringLiteral("EB2209"), QStringLiteral("黑色"),
         QStringLiteral("混装"), QStringLiteral("80×50×45")},
    };
    return goods;
}

const QList<DemoVessel>& demoVessels() {
    static const QList<DemoVessel> vessels{
        {QStringLiteral("中远海运白羊座"), QStringLiteral("COSCO SHIPPING ARIES"), QStringLiteral("CBHU")},
        {QStringLiteral("地中海伊莎贝拉"), QStringLiteral("MSC ISABELLA"), QStringLiteral("MSCU")},
        {QStringLiteral("长荣长赐"), QStringLiteral("EVER GIVEN"), QStringLiteral("EGHU")},
        {QStringLiteral("东方香港"), QStringLiteral("OOCL HONG KONG"), QStringLiteral("OOLU")},
        {QStringLiteral("马士基麦金尼"), QStringLiteral("MAERSK MC-KINNEY MOLLER"), QStringLiteral("MSKU")},
    };
    return vessels;
}

const QList<DemoPort>& demoPorts() {
    static const QList<DemoPort> ports{
        {QStringLiteral("USLAX"), QStringLiteral("LOS ANGELES"), QStringLiteral("洛杉矶"),
         QStringLiteral("美国")},
        {QStringLiteral("USNYC"), QStringLiteral("NEW YORK"), QStringLiteral("纽约"), QStringLiteral("美国")},
        {QStringLiteral("DEHAM"), QStringLiteral("HAMBURG"), QStringLiteral("汉堡"), QStringLiteral("德国")},
        {QStringLiteral("NLRTM"), QStringLiteral("ROTTERDAM"), QStringLiteral("鹿特丹"),
         QStringLiteral("荷兰")},
        {QStringLiteral("SGSIN"), QStringLiteral("SINGAPORE"), QStringLiteral("新加坡"),
         QStringLiteral("新加坡")},
        {QStringLiteral("KRPUS"), QStringLiteral("BUSAN"), QStringLiteral("釜山"), QStringLiteral("韩国")},
        {QStringLiteral("AEJEA"), QStringLiteral("JEBEL ALI"), QStringLiteral("杰贝阿里"),
         QStringLiteral("阿联酋")},
        {QStringLiteral("GBFXT"), QStringLiteral("FELIXSTOWE"), QStringLiteral("费利克斯托"),
         QStringLiteral("英国")},
        {QStringLiteral("JPTYO"), QStringLiteral("TOKYO"), QStringLiteral("东京"), QStringLiteral("日本")},
    };
    return ports;
}

const QStringList& demoDischargePorts() {
    static const QStringList ports{
        QStringLiteral("LOS ANGELES"), QStringLiteral("HAMBURG"),   QStringLiteral("ROTTERDAM"),
        QStringLiteral("NEW YORK"),    QStringLiteral("JEBEL ALI"), QStringLiteral("SYDNEY"),
        QStringLiteral("FELIXSTOWE"),  QStringLiteral("DURBAN"),
    };
    return ports;
}

const QStringList& demoDeliverers() {
    static const QStringList names{
        QStringLiteral("苏州恒达纺织有限公司"), QStringLiteral("宁波明辉电器有限公司"),
        QStringLiteral("义乌佳乐玩具厂"),       QStringLiteral("永康市顺发五金制品有限公司"),
        QStringLiteral("绍兴柯桥锦绣面料行"),   QStringLiteral("潮州金瓷陶瓷有限公司"),
    };
    return names;
}

const QStringList& demoTrucks() {
    static const QStringList plates{
        QStringLiteral("浙B3K721"), QStringLiteral("浙B8F260"), QStringLiteral("沪D52871"),
        QStringLiteral("苏E6T913"), QStringLiteral("浙G1X558"), QStringLiteral("浙B0Q347"),
    };
    return plates;
}

const QStringList& demoRemarks() {
    static const QStringList remarks{
        QString(),
        QString(),
        QStringLiteral("外箱破损2箱,已拍照"),
        QString(),
        QStringLiteral("客户要求单独堆放"),
        QString(),
        QStringLiteral("唛头不清,已重贴"),
        QStringLiteral("加急"),
    };
    return remarks;
}

} // namespace qadrex::demo
