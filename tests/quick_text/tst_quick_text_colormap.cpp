// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// colorMap: the 60 names of the markup and their Material Design (2014) palette colours.

#include "constants/constants.h"

#include <QTest>

using namespace quick_text;

namespace {

// The published palette, by hue and shade, written out apart from the component's own table so
// that a name pointing at the wrong hue or shade shows.
QRgb palette(const QString &hue, const QString &shade)
{
    // The table is built once, on the first call, and later calls only look things up in it. Not
    // every hue has every shade: brown, grey and blue grey have no A200, and A400 is listed for
    // light green alone. A new row in kTable may therefore need a new shade here first.
    static const QHash<QString, QHash<QString, QRgb>> table = {
        {QStringLiteral("red"),
         {{QStringLiteral("500"), 0xFFF44336}, {QStringLiteral("A200"), 0xFFFF5252}}},
        {QStringLiteral("pink"),
         {{QStringLiteral("100"), 0xFFF8BBD0},
          {QStringLiteral("500"), 0xFFE91E63},
          {QStringLiteral("800"), 0xFFAD1457},
          {QStringLiteral("A200"), 0xFFFF4081}}},
        {QStringLiteral("purple"),
         {{QStringLiteral("100"), 0xFFE1BEE7},
          {QStringLiteral("500"), 0xFF9C27B0},
          {QStringLiteral("800"), 0xFF6A1B9A},
          {QStringLiteral("A200"), 0xFFE040FB}}},
        {QStringLiteral("deep purple"),
         {{QStringLiteral("500"), 0xFF673AB7}, {QStringLiteral("A200"), 0xFF7C4DFF}}},
        {QStringLiteral("indigo"),
         {{QStringLiteral("100"), 0xFFC5CAE9},
          {QStringLiteral("500"), 0xFF3F51B5},
          {QStringLiteral("800"), 0xFF283593},
          {QStringLiteral("A200"), 0xFF536DFE}}},
        {QStringLiteral("blue"),
         {{QStringLiteral("500"), 0xFF2196F3}, {QStringLiteral("A200"), 0xFF448AFF}}},
        {QStringLiteral("light blue"),
         {{QStringLiteral("500"), 0xFF03A9F4}, {QStringLiteral("A200"), 0xFF40C4FF}}},
        {QStringLiteral("cyan"),
         {{QStringLiteral("500"), 0xFF00BCD4}, {QStringLiteral("A200"), 0xFF18FFFF}}},
        {QStringLiteral("teal"),
         {{QStringLiteral("100"), 0xFFB2DFDB},
          {QStringLiteral("500"), 0xFF009688},
          {QStringLiteral("800"), 0xFF00695C},
          {QStringLiteral("A200"), 0xFF64FFDA}}},
        {QStringLiteral("green"),
         {{QStringLiteral("500"), 0xFF4CAF50}, {QStringLiteral("A200"), 0xFF69F0AE}}},
        {QStringLiteral("light green"),
         {{QStringLiteral("500"), 0xFF8BC34A},
          {QStringLiteral("A200"), 0xFFB2FF59},
          {QStringLiteral("A400"), 0xFF76FF03}}},
        {QStringLiteral("lime"),
         {{QStringLiteral("500"), 0xFFCDDC39}, {QStringLiteral("A200"), 0xFFEEFF41}}},
        {QStringLiteral("yellow"),
         {{QStringLiteral("100"), 0xFFFFF9C4},
          {QStringLiteral("500"), 0xFFFFEB3B},
          {QStringLiteral("800"), 0xFFF9A825},
          {QStringLiteral("A200"), 0xFFFFFF00}}},
        {QStringLiteral("amber"),
         {{QStringLiteral("100"), 0xFFFFECB3},
          {QStringLiteral("500"), 0xFFFFC107},
          {QStringLiteral("800"), 0xFFFF8F00},
          {QStringLiteral("A200"), 0xFFFFD740}}},
        {QStringLiteral("orange"),
         {{QStringLiteral("100"), 0xFFFFE0B2},
          {QStringLiteral("500"), 0xFFFF9800},
          {QStringLiteral("800"), 0xFFEF6C00},
          {QStringLiteral("A200"), 0xFFFFAB40}}},
        {QStringLiteral("deep orange"),
         {{QStringLiteral("100"), 0xFFFFCCBC},
          {QStringLiteral("500"), 0xFFFF5722},
          {QStringLiteral("800"), 0xFFD84315},
          {QStringLiteral("A200"), 0xFFFF6E40}}},
        {QStringLiteral("brown"),
         {{QStringLiteral("100"), 0xFFD7CCC8},
          {QStringLiteral("500"), 0xFF795548},
          {QStringLiteral("800"), 0xFF4E342E}}},
        {QStringLiteral("grey"),
         {{QStringLiteral("100"), 0xFFF5F5F5},
          {QStringLiteral("500"), 0xFF9E9E9E},
          {QStringLiteral("800"), 0xFF424242}}},
        {QStringLiteral("blue grey"),
         {{QStringLiteral("100"), 0xFFCFD8DC},
          {QStringLiteral("500"), 0xFF607D8B},
          {QStringLiteral("800"), 0xFF37474F}}},
    };
    // constFind tells a missing key apart from a stored value, where a plain value lookup would
    // quietly give 0 and turn a typing mistake in kTable into a wrong expected colour. qFatal ends
    // the program, so the end iterator is never dereferenced below.
    const auto hueIt = table.constFind(hue);
    if (hueIt == table.constEnd())
        qFatal("unknown hue %s", qPrintable(hue));
    // The same guard for the second level: a known hue with a shade it lacks, such as "brown" with
    // "A200", stops the run and names both parts.
    const auto shadeIt = hueIt->constFind(shade);
    if (shadeIt == hueIt->constEnd())
        qFatal("unknown shade %s %s", qPrintable(hue), qPrintable(shade));
    return *shadeIt;
}

// One expected name, given in one of two ways: as a hue and shade to be resolved through
// palette(), or as a literal colour when hue is null.
struct Entry
{
    const char *name;
    const char *hue; // nullptr: an absolute value
    // Read only when hue is set, so it may be null beside a null hue, as in the rows for black and
    // white.
    const char *shade;
    // Used only when hue is null. The rows with a hue put 0 here, and that 0 never reaches a
    // comparison.
    QRgb absolute;
};

// The palette colour of every name, one by one.
const Entry kTable[] = {
    {"red", "red", "500", 0},
    {"redAccent", "red", "A200", 0},
    {"pink", "pink", "500", 0},
    {"pinkAccent", "pink", "A200", 0},
    {"purple", "purple", "500", 0},
    {"purpleAccent", "purple", "A200", 0},
    {"deepPurple", "deep purple", "500", 0},
    {"deepPurpleAccent", "deep purple", "A200", 0},
    {"indigo", "indigo", "500", 0},
    {"indigoAccent", "indigo", "A200", 0},
    {"blue", "blue", "500", 0},
    {"blueAccent", "blue", "A200", 0},
    {"lightBlue", "light blue", "500", 0},
    {"lightBlueAccent", "light blue", "A200", 0},
    {"cyan", "cyan", "500", 0},
    {"cyanAccent", "cyan", "A200", 0},
    {"teal", "teal", "500", 0},
    {"tealAccent", "teal", "A200", 0},
    {"green", "green", "500", 0},
    {"greenAccent", "green", "A200", 0},
    {"lightGreen", "light green", "500", 0},
    {"lightGreenAccent", "light green", "A200", 0},
    {"lime", "lime", "500", 0},
    {"limeAccent", "lime", "A200", 0},
    {"yellow", "yellow", "500", 0},
    {"yellowAccent", "yellow", "A200", 0},
    {"amber", "amber", "500", 0},
    {"amberAccent", "amber", "A200", 0},
    {"orange", "orange", "500", 0},
    {"orangeAccent", "orange", "A200", 0},
    {"deepOrange", "deep orange", "500", 0},
    {"deepOrangeAccent", "deep orange", "A200", 0},
    {"brown", "brown", "500", 0},
    {"grey", "grey", "500", 0},
    {"blueGrey", "blue grey", "500", 0},
    {"black", nullptr, nullptr, 0xFF000000},
    {"white", nullptr, nullptr, 0xFFFFFFFF},
    {"lightPink", "pink", "100", 0},
    {"darkPink", "pink", "800", 0},
    {"lightPurple", "purple", "100", 0},
    {"darkPurple", "purple", "800", 0},
    {"lightIndigo", "indigo", "100", 0},
    {"darkIndigo", "indigo", "800", 0},
    {"lightBlueGrey", "blue grey", "100", 0},
    {"darkBlueGrey", "blue grey", "800", 0},
    {"lightTeal", "teal", "100", 0},
    {"darkTeal", "teal", "800", 0},
    {"darkGreenAccent", "light green", "A400", 0},
    {"lightYellow", "yellow", "100", 0},
    {"darkYellow", "yellow", "800", 0},
    {"lightAmber", "amber", "100", 0},
    {"darkAmber", "amber", "800", 0},
    {"lightOrange", "orange", "100", 0},
    {"darkOrange", "orange", "800", 0},
    {"lightDeepOrange", "deep orange", "100", 0},
    {"darkDeepOrange", "deep orange", "800", 0},
    {"lightBrown", "brown", "100", 0},
    {"darkBrown", "brown", "800", 0},
    {"lightGrey", "grey", "100", 0},
    {"darkGrey", "grey", "800", 0},
};

} // namespace

// The checks work in both directions. everyName goes from the expected names to the map and finds
// missing names and wrong colours; exactlyTheTable goes from the map back to the expected names
// and finds extra ones.
class TestColorMap : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with everyName through the _data suffix: it runs first, and everyName
    // then runs once for each row. Renaming one without the other breaks the pair.
    void everyName_data();
    void everyName();
    void exactlyTheTable();
    void namesAreCaseSensitive();
};

void TestColorMap::everyName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint32>("argb");
    // One row per name, labelled with the name itself, so that a failure says which colour is
    // wrong and the remaining rows still run.
    for (const Entry &e : kTable) {
        // The null test must come before palette(), which needs both strings. For example
        // "darkGreenAccent" resolves through "light green" and "A400" to 0xFF76FF03, while "black"
        // takes its literal 0xFF000000.
        const QRgb v =
            e.hue ? palette(QString::fromLatin1(e.hue), QString::fromLatin1(e.shade)) : e.absolute;
        QTest::newRow(e.name) << QString::fromLatin1(e.name) << quint32(v);
    }
}

void TestColorMap::everyName()
{
    QFETCH(QString, name);
    QFETCH(quint32, argb);
    // Membership is checked before the value because value() gives an invalid QColor for a missing
    // key, and that reads as 0xFF000000. Without this line a missing "black" would pass the
    // comparison below.
    QVERIFY2(colorMap().contains(name), qPrintable(name));
    const QColor c = colorMap().value(name);
    QCOMPARE(c.rgba(), argb);
    // States on its own that named colours are opaque. It also catches an expected value above
    // that was typed with another alpha and copied into the map as well.
    QCOMPARE(c.alpha(), 255);
}

void TestColorMap::exactlyTheTable()
{
    // Three counts are needed together: the rows written here, the entries of the map and, further
    // down, the distinct names among the rows.
    QCOMPARE(std::size(kTable), size_t(60));
    QCOMPARE(colorMap().size(), 60);
    QSet<QString> expected;
    for (const Entry &e : kTable)
        expected.insert(QString::fromLatin1(e.name));
    // A set drops duplicates, so a name listed twice in kTable would leave 59 here although the
    // array still has 60 rows.
    QCOMPARE(expected.size(), 60);
    // With 60 distinct keys on each side, finding every map key among the expected names proves
    // that the two sets are equal. The loop calls colorMap() separately for its begin and end, so
    // both calls have to refer to the same container.
    for (auto it = colorMap().cbegin(); it != colorMap().cend(); ++it)
        QVERIFY2(expected.contains(it.key()), qPrintable(it.key()));
    // The samples the brief spells out.
    QCOMPARE(colorMap().value(QStringLiteral("red")).rgba(), 0xFFF44336u);
    QCOMPARE(colorMap().value(QStringLiteral("blue")).rgba(), 0xFF2196F3u);
    QCOMPARE(colorMap().value(QStringLiteral("redAccent")).rgba(), 0xFFFF5252u);
    // Despite its name this colour comes from the light green hue, and it is the one name that
    // uses shade A400.
    QCOMPARE(colorMap().value(QStringLiteral("darkGreenAccent")).rgba(), 0xFF76FF03u);
    QCOMPARE(colorMap().value(QStringLiteral("lightGrey")).rgba(), 0xFFF5F5F5u);
    QCOMPARE(colorMap().value(QStringLiteral("darkBlueGrey")).rgba(), 0xFF37474Fu);
    // The constant stands apart from the map and has to agree with the map's "blue" entry checked
    // above.
    QCOMPARE(kBlue500, 0xFF2196F3u);
}

void TestColorMap::namesAreCaseSensitive()
{
    // The exact spelling is checked first as a control, so that the misses below are due to letter
    // case and not to an absent colour. "bluegrey" differs from this key in a single letter.
    QVERIFY(colorMap().contains(QStringLiteral("blueGrey")));
    QVERIFY(!colorMap().contains(QStringLiteral("Red")));
    QVERIFY(!colorMap().contains(QStringLiteral("bluegrey")));
    QVERIFY(!colorMap().contains(QStringLiteral("BLUE")));
    QVERIFY(!colorMap().contains(QString()));
}

// Creates a QCoreApplication without a GUI, which is enough because QColor is a plain value type.
// The moc include after it is needed since the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestColorMap)
#include "tst_quick_text_colormap.moc"
