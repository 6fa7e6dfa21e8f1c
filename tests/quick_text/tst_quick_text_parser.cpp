// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The markup parser: run trees for the forms, their nesting and their edge cases, the
// hexadecimal colours and the link test.

#include "runtree.h"
#include "utils/parser.h"

#include <QTest>

using namespace quick_text;
using namespace Qt::StringLiterals;
using runtree::compact;

namespace {

// A base colour that is neither black nor a palette colour, so that a run turned black shows.
const QRgb kBaseArgb = 0xFF123456;

// The expected trees list only what differs from this style, so its values decide what the tables
// can show. The weight of 400 lets a change to 700 appear as "b"; with a base of 700 bold runs
// would look the same as plain ones.
TextStyle baseStyle()
{
    TextStyle s;
    s.color = QColor::fromRgba(kBaseArgb);
    s.weight = 400;
    return s;
}

QString u16(std::initializer_list<char16_t> units)
{
    QString s;
    for (char16_t u : units)
        s += QChar(u);
    return s;
}

} // namespace

// Most cases are rows of markup and a compact tree, which are easy to read and extend. fullTree,
// rootStyle and baseStyleCarriesThrough look at the run objects directly, for what the notation
// leaves out or what depends on another base style.
class TestParser : public QObject
{
    Q_OBJECT

private slots:
    void runTree_data();
    void runTree();
    void fullTree();
    void rootStyle();
    void baseStyleCarriesThrough();
    void hexColor_data();
    void hexColor();
    void linkTest_data();
    void linkTest();
};

void TestParser::runTree_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("expected");

    // Plain text and the empty text.
    QTest::newRow("empty text") << QString() << QString();
    QTest::newRow("plain") << QStringLiteral("hello, world") << uR"*(P("hello, world"))*"_s;

    // The single forms and their neighbours.
    QTest::newRow("bold then plain") << QStringLiteral("**a**b") << uR"*(G[P("a"){b}], P("b"))*"_s;
    // Text before, between and after matches becomes plain runs beside the groups, with its spaces
    // kept.
    QTest::newRow("plain bold plain")
        << QStringLiteral("x **a** y") << uR"*(P("x "), G[P("a"){b}], P(" y"))*"_s;
    QTest::newRow("italic") << QStringLiteral("*a*") << uR"*(G[P("a"){i}])*"_s;
    QTest::newRow("underline") << QStringLiteral("_a_") << uR"*(G[P("a"){u}])*"_s;
    QTest::newRow("strike-through") << QStringLiteral("~a~") << uR"*(G[P("a"){s}])*"_s;
    // The bold form closes at the first two of the three asterisks, and the third then opens the
    // italic.
    QTest::newRow("touching bold and italic")
        << QStringLiteral("**a***b*") << uR"*(G[P("a"){b}], G[P("b"){i}])*"_s;
    QTest::newRow("touching underline and strike")
        << QStringLiteral("_a_~b~") << uR"*(G[P("a"){u}], G[P("b"){s}])*"_s;
    // No closing pair exists for a bold form, so the two asterisks match as an italic with nothing
    // inside, which gives a group without children.
    QTest::newRow("two asterisks alone: empty italic")
        << QStringLiteral("**") << QStringLiteral("G[]");
    QTest::newRow("product of three numbers")
        << QStringLiteral("2*3*4") << uR"*(P("2"), G[P("3"){i}], P("4"))*"_s;
    // The bold opens at offset 0 and its content is as short as possible: it starts at offset 2
    // and ends at the pair at offset 4, giving "*x". The asterisk at offset 6 has no partner and
    // stays as text.
    QTest::newRow("three asterisks each side")
        << QStringLiteral("***x***") << uR"*(G[P("*x"){b}], P("*"))*"_s;
    // The bold never closes, so its two opening asterisks are taken as an empty italic and
    // disappear from the visible text.
    QTest::newRow("unfinished bold") << QStringLiteral("**a") << uR"*(G[], P("a"))*"_s;
    QTest::newRow("lone underscore") << QStringLiteral("a_b") << uR"*(P("a_b"))*"_s;
    QTest::newRow("lone tilde") << QStringLiteral("~") << uR"*(P("~"))*"_s;
    QTest::newRow("unfinished bracket") << QStringLiteral("[a](") << uR"*(P("[a]("))*"_s;

    // Forms stay within one line; "." stops at LF, CR, U+2028 and U+2029 only.
    QTest::newRow("bold across a line break")
        << QStringLiteral("**a\nb**") << uR"*(G[], P("a\nb"), G[])*"_s;
    // A single asterisk on each line finds no partner, so the markup comes back whole as one plain
    // run. In the bold row above, each doubled asterisk still matches by itself as an empty
    // italic.
    QTest::newRow("italic across LF") << QStringLiteral("*a\nb*") << uR"*(P("*a\nb*"))*"_s;
    QTest::newRow("italic across CR") << QStringLiteral("*a\rb*") << uR"*(P("*a\rb*"))*"_s;
    QTest::newRow("italic across U+2028")
        << (QStringLiteral("*a") + QChar(0x2028) + QStringLiteral("b*"))
        << uR"*(P("*a\u2028b*"))*"_s;
    QTest::newRow("italic across U+2029")
        << (QStringLiteral("*a") + QChar(0x2029) + QStringLiteral("b*"))
        << uR"*(P("*a\u2029b*"))*"_s;
    QTest::newRow("italic across vertical tab (no line terminator)")
        << QStringLiteral("*a\vb*") << uR"*(G[P("a\u000bb"){i}])*"_s;
    // quote() leaves U+0085 as it is, so the expected string is joined around the real character
    // and not written as a raw literal.
    QTest::newRow("italic across NEL (no line terminator)")
        << (QStringLiteral("*a") + QChar(0x85) + QStringLiteral("b*"))
        << (QStringLiteral("G[P(\"a") + QChar(0x85) + QStringLiteral("b\"){i}]"));
    QTest::newRow("forms on two lines")
        << QStringLiteral("**a**\n*b*") << uR"*(G[P("a"){b}], P("\n"), G[P("b"){i}])*"_s;
    QTest::newRow("bracket across a line break")
        << QStringLiteral("[a\nb](red)") << uR"*(P("[a\nb](red)"))*"_s;

    // Hexadecimal colours.
    QTest::newRow("hex 6 digits") << QStringLiteral("[x](#FF0000)")
                                  << uR"*(G[P("x"){c=ffff0000}])*"_s;
    QTest::newRow("hex 6 digits, lower case")
        << QStringLiteral("[x](#00ff7f)") << uR"*(G[P("x"){c=ff00ff7f}])*"_s;
    QTest::newRow("hex 8 digits keep their alpha")
        << QStringLiteral("[x](#80FF0000)") << uR"*(G[P("x"){c=80ff0000}])*"_s;
    QTest::newRow("hex 8 digits, zero alpha")
        << QStringLiteral("[x](#00000000)") << uR"*(G[P("x"){c=00000000}])*"_s;
    // The bracket form takes six or eight digits only, so the markup stays as text. _parseHexColor
    // itself does accept three digits, as its own table shows.
    QTest::newRow("hex 3 digits: not recognised")
        << QStringLiteral("[x](#F00)") << uR"*(P("[x](#F00)"))*"_s;
    QTest::newRow("hex 7 digits: not recognised")
        << QStringLiteral("[x](#1234567)") << uR"*(P("[x](#1234567)"))*"_s;
    // The label goes through the parser with the new colour already in the style, so the bold run
    // inside has both the weight and the colour.
    QTest::newRow("hex label is parsed again")
        << QStringLiteral("[a **b**](#00FF00)")
        << uR"*(G[P("a "){c=ff00ff00}, G[P("b"){b c=ff00ff00}]])*"_s;

    // Named colours.
    QTest::newRow("named red") << QStringLiteral("[x](red)") << uR"*(G[P("x"){c=fff44336}])*"_s;
    // A name the map lacks gives opaque black and not the surrounding colour. The base colour
    // 0xFF123456 makes the difference visible.
    QTest::newRow("named Red is not red")
        << QStringLiteral("[x](Red)") << uR"*(G[P("x"){c=ff000000}])*"_s;
    QTest::newRow("unknown name gives black")
        << QStringLiteral("[x](nosuchcolour)") << uR"*(G[P("x"){c=ff000000}])*"_s;
    QTest::newRow("named darkGreenAccent")
        << QStringLiteral("[x](darkGreenAccent)") << uR"*(G[P("x"){c=ff76ff03}])*"_s;
    // Each form adds one group, so the run sits two groups deep: the outer one from the colour and
    // the inner one from the bold.
    QTest::newRow("named colour around bold")
        << QStringLiteral("[**x**](blue)") << uR"*(G[G[P("x"){b c=ff2196f3}]])*"_s;
    QTest::newRow("no scheme, no http: a colour name")
        << QStringLiteral("[x](a/b)") << uR"*(G[P("x"){c=ff000000}])*"_s;
    // An underscore is not allowed in a scheme, so the target is no link. It then falls through to
    // the colour lookup, finds nothing there and gives black.
    QTest::newRow("invalid scheme: no URI, a colour name")
        << QStringLiteral("[x](a_b:c)") << uR"*(G[P("x"){c=ff000000}])*"_s;
    QTest::newRow("port without digits: no URI, a colour name")
        << QStringLiteral("[x](http://a:b)") << uR"*(G[P("x"){c=ff000000}])*"_s;
    // "#abc" is no valid target, so the label grows past it until "](red)" fits. The whole stretch
    // "a](#abc) [b" becomes the label of one coloured group.
    QTest::newRow("lazy label runs to the first valid target")
        << QStringLiteral("[a](#abc) [b](red)") << uR"*(G[P("a](#abc) [b"){c=fff44336}])*"_s;
    // The match begins at the first bracket, and the label "[a" ends at the first "](" with a
    // valid target after it. What follows, "](blue)", has no opening bracket left and stays plain.
    QTest::newRow("nested brackets: the first closing pair ends the label")
        << QStringLiteral("[[a](red)](blue)") << uR"*(G[P("[a"){c=fff44336}], P("](blue)"))*"_s;

    // Links.
    QTest::newRow("https link keeps its label as written")
        << QStringLiteral("[a **b** _c_](https://example.org/x)")
        << uR"*(L("a **b** _c_" -> "https://example.org/x"){u c=ff2196f3})*"_s;
    QTest::newRow("http link between plain text")
        << QStringLiteral("see [site](http://example.org). ")
        << uR"*(P("see "), L("site" -> "http://example.org"){u c=ff2196f3}, P(". "))*"_s;
    // A scheme alone is enough; the target needs neither "//" nor a web address.
    QTest::newRow("any scheme makes a link")
        << QStringLiteral("[mail](mailto:someone)")
        << uR"*(L("mail" -> "mailto:someone"){u c=ff2196f3})*"_s;
    QTest::newRow("no scheme but http:// inside")
        << QStringLiteral("[x](//http://a)") << uR"*(L("x" -> "//http://a"){u c=ff2196f3})*"_s;
    QTest::newRow("no scheme but htt:// inside (http?://)")
        << QStringLiteral("[x](a/htt://b)") << uR"*(L("x" -> "a/htt://b"){u c=ff2196f3})*"_s;
    QTest::newRow("host with an empty label is still a URI")
        << QStringLiteral("[x](http://a..b)") << uR"*(L("x" -> "http://a..b"){u c=ff2196f3})*"_s;
    QTest::newRow("link inside bold is bold")
        << QStringLiteral("**[a](https://x.org)**")
        << uR"*(G[L("a" -> "https://x.org"){b u c=ff2196f3}])*"_s;
    // The decoration is a single value and not a set of flags, so the link's underline replaces
    // the line-through and no "s" appears.
    QTest::newRow("link inside strike-through gets underline")
        << QStringLiteral("~[a](https://x.org)~")
        << uR"*(G[L("a" -> "https://x.org"){u c=ff2196f3}])*"_s;

    // Targets that are not recognised: the brackets stay, inner forms still apply.
    QTest::newRow("target with a digit") << QStringLiteral("[**a**](http://x1.org)")
                                         << uR"*(P("["), G[P("a"){b}], P("](http://x1.org)"))*"_s;
    // Digits, spaces and "@" are not among the characters a target may have. The bracket form then
    // fails as a whole, but the search goes on inside it and still finds the bold.
    QTest::newRow("target with a space") << QStringLiteral("[**a**](http://x .org)")
                                         << uR"*(P("["), G[P("a"){b}], P("](http://x .org)"))*"_s;
    QTest::newRow("target with @") << QStringLiteral("[**a**](mailto:me@x.org)")
                                   << uR"*(P("["), G[P("a"){b}], P("](mailto:me@x.org)"))*"_s;

    // The earliest match wins; matches never overlap.
    QTest::newRow("underscore pairs with one inside a later target")
        << QStringLiteral("_a [b](https://x_y.org)")
        << uR"*(G[P("a [b](https://x"){u}], P("y.org)"))*"_s;
    // The counterpart of the row above: the bracket opens before the first underscore, so the link
    // takes the whole text and its underscores are never paired.
    QTest::newRow("bracket form at the start wins over an underscore inside it")
        << QStringLiteral("[a_b](https://x_y.org)")
        << uR"*(L("a_b" -> "https://x_y.org"){u c=ff2196f3})*"_s;

    // Nesting: each form replaces one attribute of the style it is in.
    QTest::newRow("strike-through inside underline")
        << QStringLiteral("_a ~b~ c_") << uR"*(G[P("a "){u}, G[P("b"){s}], P(" c"){u}])*"_s;
    // Underline and line-through replace each other here too, so the inner form decides and the
    // run shows only "u".
    QTest::newRow("underline inside strike-through")
        << QStringLiteral("~_b_~") << uR"*(G[G[P("b"){u}]])*"_s;
    QTest::newRow("italic inside bold")
        << QStringLiteral("**a *b* c**") << uR"*(G[P("a "){b}, G[P("b"){b i}], P(" c"){b}])*"_s;
    // The asterisks pair up from left to right as "*a *", "*b*" and "* c*", which gives three
    // separate italics. No two asterisks are left together at a point where a match could start.
    QTest::newRow("bold inside italic cannot be written: the italic stops at the next asterisk")
        << QStringLiteral("*a **b** c*") << uR"*(G[P("a "){i}], G[P("b"){i}], G[P(" c"){i}])*"_s;
    QTest::newRow("bold inside underline")
        << QStringLiteral("_**a**_") << uR"*(G[G[P("a"){b u}]])*"_s;
    // Weight, slant and decoration are separate attributes, so all three add up on the innermost
    // run.
    QTest::newRow("italic inside bold inside strike-through")
        << QStringLiteral("~**a *b* c**~")
        << uR"*(G[G[P("a "){b s}, G[P("b"){b i s}], P(" c"){b s}]])*"_s;
    QTest::newRow("colour inside bold")
        << QStringLiteral("**[a](red) b**") << uR"*(G[G[P("a"){b c=fff44336}], P(" b"){b}])*"_s;
    QTest::newRow("hex colour inside strike-through")
        << QStringLiteral("~[a](#FF0000)~") << uR"*(G[G[P("a"){s c=ffff0000}]])*"_s;
    // The label is "_[a", since it ends at the first valid target. Parsed again, it has one
    // underscore without a partner, so no underline results.
    QTest::newRow("bracket forms do not nest")
        << QStringLiteral("[_[a](red)_](blue)") << uR"*(G[P("_[a"){c=fff44336}], P("_](blue)"))*"_s;

    // UTF-16: surrogate pairs and unpaired surrogates are text like any other.
    QTest::newRow("surrogate pair inside italic")
        << (QStringLiteral("*") + u16({0xD83D, 0xDE00}) + QStringLiteral("*"))
        << (QStringLiteral("G[P(\"\\ud83d\\ude00\"){i}]"));
    QTest::newRow("unpaired surrogate does not stop the search")
        << (QStringLiteral("a") + u16({0xD800}) + QStringLiteral(" *b*"))
        << uR"*(P("a\ud800 "), G[P("b"){i}])*"_s;
    QTest::newRow("no HTML meaning")
        << QStringLiteral("<b>x</b> &amp;") << uR"*(P("<b>x</b> &amp;"))*"_s;
}

void TestParser::runTree()
{
    QFETCH(QString, markup);
    QFETCH(QString, expected);
    // The base style used for parsing must be the one given to compact() below. With another one,
    // inherited attributes would show up in every run.
    const Parser parser(baseStyle());
    const TextRun root = parser.parseText(markup);
    QCOMPARE(root.kind, TextRun::Kind::Root);
    // The root's kind and style are compared separately because compact() receives only its
    // children. This base has a valid colour, so the root takes it over unchanged; rootStyle
    // covers a base without one.
    QCOMPARE(root.style, std::optional<TextStyle>(baseStyle()));
    QCOMPARE(compact(root.children, baseStyle()), expected);
    // _parseRecursively gives the same list.
    QCOMPARE(parser._parseRecursively(markup, baseStyle()), root.children);
}

void TestParser::fullTree()
{
    // The whole structure, compared with operator== (kinds, texts, styles, targets, children).
    const TextStyle base = baseStyle();
    // One short text gives three kinds of child in a row: a group for "**a**", the plain run "b "
    // and a link.
    const TextRun root = Parser(base).parseText(QStringLiteral("**a**b [c](https://x.org)"));
    const TextStyle bold = base.withWeight(700);
    const TextStyle link =
        base.withColor(QColor::fromRgba(0xFF2196F3)).withDecoration(TextDecoration::Underline);
    const TextRun expected = TextRun::root(
        base, {TextRun::group({TextRun::plain(QStringLiteral("a"), bold)}),
               TextRun::plain(QStringLiteral("b "), base),
               TextRun::link(QStringLiteral("c"), link, QStringLiteral("https://x.org"))});
    // Compares the runs themselves. The compact notation shows only differences from a base, so it
    // could hide an attribute that is wrong in both.
    QCOMPARE(root, expected);

    // Groups carry no style and no text.
    QVERIFY(!root.children.at(0).style.has_value());
    QVERIFY(root.children.at(0).text.isEmpty());
    // The comparison does look at every part.
    TextRun other = expected;
    // Changes one link target in a copy. If operator== left out that field, the comparison above
    // would prove less than it seems to.
    other.children[2].linkTarget = QStringLiteral("https://y.org");
    QVERIFY(!(root == other));
    // Starts again from the unchanged tree, so that the next inequality can come only from the
    // next change.
    other = expected;
    // This change is two levels down, in the style of a run inside a group, so it is noticed only
    // if the comparison goes through the children's children.
    other.children[0].children[0].style->italic = true;
    QVERIFY(!(root == other));
}

void TestParser::rootStyle()
{
    // A base style without a colour gets black at the root, and its plain runs with it.
    TextStyle noColour;
    // Confirms the starting point: if a default style had a colour, the rest of this test would
    // say nothing about the missing one.
    QVERIFY(!noColour.color.isValid());
    const TextRun root = Parser(noColour).parseText(QStringLiteral("x *y*"));
    const QColor black = QColor::fromRgba(0xFF000000);
    QVERIFY(root.style.has_value());
    // Black is filled in and nothing else changes, since the expected style is the given one with
    // only its colour replaced.
    QCOMPARE(root.style, std::optional<TextStyle>(noColour.withColor(black)));
    // Validity has to be checked apart from the value, because an invalid QColor also reads as
    // 0xFF000000 and would pass the next line.
    QVERIFY(root.children.at(0).style->color.isValid());
    QCOMPARE(root.children.at(0).style->color.rgba(), 0xFF000000u);
    // The same holds inside a form: child 1 is the italic group, and its run takes the filled-in
    // black from the style around it.
    QVERIFY(root.children.at(1).children.at(0).style->color.isValid());
    QCOMPARE(root.children.at(1).children.at(0).style->color.rgba(), 0xFF000000u);

    // An empty text gives a root without children.
    const TextRun empty = Parser(noColour).parseText(QString());
    QCOMPARE(empty.kind, TextRun::Kind::Root);
    QVERIFY(empty.children.isEmpty());
}

void TestParser::baseStyleCarriesThrough()
{
    // Grey surroundings stay grey outside coloured forms; a bold italic base stays so.
    TextStyle grey;
    // The attributes set here are chosen to differ from what the forms set, so both an attribute
    // that is lost and one that is replaced can be seen.
    grey.color = QColor::fromRgba(0xFF9E9E9E);
    grey.weight = 300;
    grey.italic = true;
    grey.decoration = TextDecoration::LineThrough;
    const TextRun root = Parser(grey).parseText(QStringLiteral("a [b](red) **c** _d_"));
    // Read against the grey base: the plain runs show nothing, "b" stands for 300 raised to 700,
    // and "u" for an underline that replaced the line-through.
    const QString expected =
        uR"*(P("a "), G[P("b"){c=fff44336}], P(" "), G[P("c"){b}], P(" "), G[P("d"){u}])*"_s;
    QCOMPARE(compact(root.children, grey), expected);
    // Compares the complete style, since an empty attribute list in the notation only says that
    // the parts it looks at are equal.
    QCOMPARE(root.children.at(0).style, std::optional<TextStyle>(grey));
    // The red run keeps every other attribute of the base.
    QCOMPARE(root.children.at(1).children.at(0).style,
             std::optional<TextStyle>(grey.withColor(QColor::fromRgba(0xFFF44336))));
}

// The expected values follow from one rule: the first character is dropped, "ff" is put in front
// of the rest, and the low 32 bits of that number are the colour. Text that cannot be read as such
// a number gives opaque black.
void TestParser::hexColor_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<quint32>("argb");
    QTest::newRow("6 digits") << QStringLiteral("#FF0000") << 0xFFFF0000u;
    QTest::newRow("6 digits lower case") << QStringLiteral("#a1b2c3") << 0xFFA1B2C3u;
    // With "ff" in front this is ff80FF0000, ten digits. Keeping the low 32 bits cuts the added
    // pair off again and leaves the colour's own alpha.
    QTest::newRow("8 digits: own alpha") << QStringLiteral("#80FF0000") << 0x80FF0000u;
    QTest::newRow("8 digits: zero alpha") << QStringLiteral("#00123456") << 0x00123456u;
    // "ff" and "123" make 0xFF123, which is 0x000FF123 in full width. The added pair no longer
    // falls on the alpha byte, so the alpha is 0.
    QTest::newRow("3 digits: ff lands in bits 12-19") << QStringLiteral("#123") << 0x000FF123u;
    QTest::newRow("no digits: 0xff") << QStringLiteral("#") << 0x000000FFu;
    // Sixteen digits with the added pair just fill 64 bits, so the number can still be read, and
    // its lower half is ABCDEF01.
    QTest::newRow("14 digits: 64 bits, low 32 kept")
        << QStringLiteral("#000000ABCDEF01") << 0xABCDEF01u;
    // One digit more makes seventeen with the added pair, too many for 64 bits even though the
    // leading digits are zeros, so the result is black.
    QTest::newRow("15 digits: more than 64 bits")
        << QStringLiteral("#0000000ABCDEF01") << 0xFF000000u;
    QTest::newRow("not hexadecimal") << QStringLiteral("#GG0000") << 0xFF000000u;
    // Behind the added "ff" the minus sign is in the middle of the number, so it makes the text
    // unreadable and does not give a negative value.
    QTest::newRow("sign inside") << QStringLiteral("#-10000") << 0xFF000000u;
    QTest::newRow("empty") << QString() << 0xFF000000u;
    QTest::newRow("first character is dropped whatever it is")
        << QStringLiteral("x00FF00") << 0xFF00FF00u;
}

void TestParser::hexColor()
{
    QFETCH(QString, hex);
    QFETCH(quint32, argb);
    const QColor c = Parser::_parseHexColor(hex);
    // Needed for the rows that expect black: an invalid colour would read as 0xFF000000 as well
    // and pass the comparison.
    QVERIFY(c.isValid());
    QCOMPARE(c.rgba(), argb);
}

void TestParser::linkTest_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("isLink");
    QTest::newRow("https") << QStringLiteral("https://example.org/a/b") << true;
    QTest::newRow("http") << QStringLiteral("http://example.org") << true;
    QTest::newRow("mailto scheme") << QStringLiteral("mailto:someone") << true;
    QTest::newRow("scheme with dot and dash") << QStringLiteral("a.b-c:x") << true;
    QTest::newRow("bare scheme") << QStringLiteral("https:") << true;
    QTest::newRow("empty authority") << QStringLiteral("https://") << true;
    QTest::newRow("empty port") << QStringLiteral("http://a:/x") << true;
    QTest::newRow("underscore in host") << QStringLiteral("https://a_b.org") << true;
    QTest::newRow("no scheme, contains http://") << QStringLiteral("//http://x") << true;
    QTest::newRow("no scheme, contains htt://") << QStringLiteral("a/htt://x") << true;
    QTest::newRow("colour name") << QStringLiteral("red") << false;
    QTest::newRow("colour name lightBlue") << QStringLiteral("lightBlue") << false;
    QTest::newRow("relative path") << QStringLiteral("a/b.c") << false;
    // The slash comes before the colon, so "a/b" cannot be a scheme and the whole target is a
    // relative path.
    QTest::newRow("path with colon after slash") << QStringLiteral("a/b:c") << false;
    QTest::newRow("empty scheme") << QStringLiteral(":abc") << false;
    // Dots and dashes are accepted within a scheme, as in "a.b-c:x", but the first character has
    // to be a letter.
    QTest::newRow("scheme starting with a dash") << QStringLiteral("-a:b") << false;
    QTest::newRow("underscore in scheme") << QStringLiteral("a_b:c") << false;
    QTest::newRow("port of letters") << QStringLiteral("http://a:b") << false;
    QTest::newRow("port of letters, no scheme") << QStringLiteral("//a:b/http://") << false;
    QTest::newRow("two colons in the authority") << QStringLiteral("http://a::") << false;
}

void TestParser::linkTest()
{
    QFETCH(QString, target);
    QFETCH(bool, isLink);
    // Tests the decision alone first, so that a failure here points to the link test and not to
    // the bracket form around it.
    QCOMPARE(Parser::isLinkTarget(target), isLink);
    // Through the parser: a link run, or a colour group.
    const TextRun root = Parser(baseStyle()).parseText(QStringLiteral("[x](") + target + u')');
    // The markup must be consumed as one match. This holds only for targets the bracket form
    // recognises, so new rows must not use digits, spaces or "@". A failed comparison also leaves
    // the function before at(0) is reached.
    QCOMPARE(root.children.size(), 1);
    // A target that is no link still gives a group, even when it names no known colour, because
    // the lookup then falls back to black.
    QCOMPARE(root.children.at(0).kind, isLink ? TextRun::Kind::Link : TextRun::Kind::Group);
}

// No GUI application is needed, as the parser is tested on strings, styles and run trees without
// drawing anything.
QTEST_GUILESS_MAIN(TestParser)
#include "tst_quick_text_parser.moc"
