// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Robustness of the markup parser: random (fixed seed) and adversarial markup parses without a
// crash into a well-formed tree; the matches its scanner finds, at every level the parser reads,
// agree with a hand-written reference matcher, and with the regular expression itself, on random
// markup; the scanner's work grows linearly with the text; text without markup comes back as one
// run.

#include "markupregex.h"
#include "runtree.h"
#include "utils/markupscanner.h"
#include "utils/parser.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <functional>

using namespace quick_text;
using namespace markupregex;
using namespace Qt::StringLiterals;

namespace {

TextStyle baseStyle()
{
    TextStyle s;
    s.color = QColor::fromRgba(0xFF123456);
    return s;
}

// ---- A reference matcher: the five alternatives written out by hand -------------------------
//
// Leftmost match; at each position the alternatives in order; "(.*?)" takes the shortest stretch
// without a line terminator (LF, CR, U+2028, U+2029) after which the rest matches.

bool isLineTerminator(QChar c)
{
    return c == u'\n' || c == u'\r' || c.unicode() == 0x2028 || c.unicode() == 0x2029;
}

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isTargetChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u':' || c == u'/' ||
           c == u'.' || c == u'-' || c == u'_';
}

using Form = MarkupMatch::Form;

struct RefMatch
{
    Form form;
    qsizetype start, end;
    qsizetype innerStart, innerLength; // enclosed text or label
    qsizetype targetStart = 0, targetLength = 0;
};

std::optional<RefMatch> delimited(const QString &s, qsizetype p, QStringView delim, Form form)
{
    const qsizetype n = s.size();
    const qsizetype d = delim.size();
    if (QStringView(s).mid(p, d) != delim || p + d > n)
        return std::nullopt;
    for (qsizetype k = p + d; k < n; ++k) {
        if (QStringView(s).mid(k, d) == delim && k + d <= n)
            return RefMatch{form, p, k + d, p + d, k - p - d};
        if (isLineTerminator(s.at(k)))
            break;
    }
    return std::nullopt;
}

// The target and closing parenthesis from t on: its end (after ")"), or -1.
qsizetype targetEnd(const QString &s, qsizetype t)
{
    const qsizetype n = s.size();
    if (t < n && s.at(t) == u'#') {
        for (const qsizetype digits : {6, 8}) {
            bool ok = t + 1 + digits < n;
            for (qsizetype i = t + 1; ok && i < t + 1 + digits; ++i)
                ok = isHex(s.at(i));
            if (ok && s.at(t + 1 + digits) == u')')
                return t + 2 + digits;
        }
        return -1;
    }
    qsizetype e = t;
    while (e < n && isTargetChar(s.at(e)))
        ++e;
    return (e > t && e < n && s.at(e) == u')') ? e + 1 : -1;
}

std::optional<RefMatch> bracket(const QString &s, qsizetype p)
{
    const qsizetype n = s.size();
    if (s.at(p) != u'[')
        return std::nullopt;
    for (qsizetype k = p + 1; k < n; ++k) {
        if (s.at(k) == u']' && k + 1 < n && s.at(k + 1) == u'(') {
            const qsizetype end = targetEnd(s, k + 2);
            if (end >= 0)
                return RefMatch{Form::Bracket, p, end, p + 1, k - p - 1, k + 2, end - 1 - (k + 2)};
        }
        if (isLineTerminator(s.at(k)))
            break;
    }
    return std::nullopt;
}

std::optional<RefMatch> nextMatch(const QString &s, qsizetype from)
{
    for (qsizetype p = from; p < s.size(); ++p) {
        if (auto m = delimited(s, p, u"**", Form::Bold))
            return m;
        if (auto m = delimited(s, p, u"*", Form::Italic))
            return m;
        if (auto m = delimited(s, p, u"_", Form::Underline))
            return m;
        if (auto m = delimited(s, p, u"~", Form::Strike))
            return m;
        if (auto m = bracket(s, p))
            return m;
    }
    return std::nullopt;
}

QList<MarkupMatch> referenceMatches(const QString &text)
{
    QList<MarkupMatch> found;
    qsizetype position = 0;
    while (const auto m = nextMatch(text, position)) {
        MarkupMatch match;
        match.form = m->form;
        match.start = m->start;
        match.end = m->end;
        match.innerStart = m->innerStart;
        match.innerEnd = m->innerStart + m->innerLength;
        match.targetStart = m->targetStart;
        match.targetEnd = m->targetStart + m->targetLength;
        found << match;
        position = m->end;
    }
    return found;
}

using Matcher = std::function<QList<MarkupMatch>(const QString &)>;

/// The matches at every level the parser reads, in document order: the text's own, each
/// followed in braces by those of the text it encloses (every form but a link, whose label is
/// shown as it is).
QString matchTree(const QString &text, const Matcher &matcher)
{
    QStringList parts;
    for (const MarkupMatch &m : matcher(text)) {
        QString part = describeMatches({m});
        const QString target = text.mid(m.targetStart, m.targetEnd - m.targetStart);
        if (m.form != Form::Bracket || !Parser::isLinkTarget(target)) {
            part += QStringLiteral(" {") +
                    matchTree(text.mid(m.innerStart, m.innerEnd - m.innerStart), matcher) +
                    QLatin1Char('}');
        }
        parts << part;
    }
    return parts.join(QStringLiteral("; "));
}

QString scannerTree(const QString &text)
{
    return matchTree(text, [](const QString &t) { return scannerMatches(t); });
}

QString referenceTree(const QString &text)
{
    return matchTree(text, referenceMatches);
}

// ---- Random markup ----------------------------------------------------------------------------

QString randomMarkup(QRandomGenerator &rng, int length)
{
    static const QStringList pieces = {
        QStringLiteral("*"),
        QStringLiteral("*"),
        QStringLiteral("**"),
        QStringLiteral("_"),
        QStringLiteral("~"),
        QStringLiteral("["),
        QStringLiteral("]"),
        QStringLiteral("("),
        QStringLiteral(")"),
        QStringLiteral("]("),
        QStringLiteral("](red)"),
        QStringLiteral("](https://x_y.org)"),
        QStringLiteral("](#FF0000)"),
        QStringLiteral("](#80FF0000)"),
        QStringLiteral("](#F00)"),
        QStringLiteral("](a_b:c)"),
        QStringLiteral("](http://a:b)"),
        QStringLiteral("](a/htt://b)"),
        QStringLiteral("#"),
        QStringLiteral("a"),
        QStringLiteral("F"),
        QStringLiteral("0"),
        QStringLiteral("7"),
        QStringLiteral("x"),
        QStringLiteral("h"),
        QStringLiteral(":"),
        QStringLiteral("/"),
        QStringLiteral("."),
        QStringLiteral("-"),
        QStringLiteral(" "),
        QStringLiteral(" "),
        QStringLiteral("\n"),
        QStringLiteral("\r"),
        QString(QChar(0x2028)),
        QString(QChar(0x2029)),
        QString(QChar(0x85)),
        QStringLiteral("\v"),
        QStringLiteral("ж"),
        QStringLiteral("@"),
        QString(QChar(0xD800)),
        QString(QChar(0xDC00)),
        QStringLiteral("\U0001F600"),
    };
    QString s;
    while (s.size() < length)
        s += pieces.at(rng.bounded(pieces.size()));
    return s;
}

/// The characters the scanner looks at while the parser reads `text`: the text itself and,
/// recursively, every enclosed text it parses again.
qint64 parseWork(const QString &text)
{
    qint64 examined = 0;
    const QList<MarkupMatch> matches = scannerMatches(text, &examined);
    for (const MarkupMatch &m : matches) {
        if (m.form != MarkupMatch::Form::Bracket ||
            !Parser::isLinkTarget(text.mid(m.targetStart, m.targetEnd - m.targetStart)))
            examined += parseWork(text.mid(m.innerStart, m.innerEnd - m.innerStart));
    }
    return examined;
}

// A tree is well formed: plain runs hold text; groups hold neither text nor style; links hold a
// target that counts as a link; every run but groups has a style.
void checkWellFormed(const TextRun &root, const QString &input)
{
    QList<const TextRun *> all;
    runtree::flatten(root, all);
    for (const TextRun *r : std::as_const(all)) {
        switch (r->kind) {
        case TextRun::Kind::Root:
            QVERIFY(r == &root);
            QVERIFY(r->style.has_value());
            break;
        case TextRun::Kind::Plain:
            QVERIFY(!r->text.isEmpty());
            QVERIFY(r->style.has_value());
            QVERIFY(r->children.isEmpty());
            break;
        case TextRun::Kind::Group:
            QVERIFY(!r->style.has_value());
            QVERIFY(r->text.isEmpty());
            break;
        case TextRun::Kind::Link:
            QVERIFY(r->style.has_value());
            QVERIFY(Parser::isLinkTarget(r->linkTarget));
            QVERIFY(r->children.isEmpty());
            break;
        }
    }
    // Characters are only ever dropped (the delimiters), never made up or reordered.
    const QString visible = runtree::visibleText(root);
    qsizetype i = 0;
    for (const QChar c : visible) {
        while (i < input.size() && input.at(i) != c)
            ++i;
        QVERIFY2(i < input.size(), "the visible text is no subsequence of the input");
        ++i;
    }
}

} // namespace

class TestRobustness : public QObject
{
    Q_OBJECT

private slots:
    void agreesWithReferenceMatcher();
    void scannerAgreesWithTheRegularExpression_data();
    void scannerAgreesWithTheRegularExpression();
    void scannerWorkIsLinear_data();
    void scannerWorkIsLinear();
    void adversarial_data();
    void adversarial();
    void noMarkupIsOnePlainRun();
};

void TestRobustness::agreesWithReferenceMatcher()
{
    // The reference matcher itself, on rows where the answer is known: the underscore pairs
    // into the target, and a colour's label is read again (a link's would not be).
    QCOMPARE(referenceTree(QStringLiteral("_a [b](https://x_y.org)")),
             QStringLiteral("2:[0,17) inner [1,16) target [0,0) {}"));
    QCOMPARE(referenceTree(QStringLiteral("[x](#80FF0000) [*y*](https://a.b)")),
             QStringLiteral("4:[0,14) inner [1,2) target [4,13) {}; "
                            "4:[15,33) inner [16,19) target [21,32)"));

    QRandomGenerator rng(20240611);
    int differences = 0;
    for (int i = 0; i < 4000; ++i) {
        const QString markup = randomMarkup(rng, 1 + int(rng.bounded(60)));
        const QString actual = scannerTree(markup);
        const QString expected = referenceTree(markup);
        if (actual != expected && ++differences <= 5) {
            qWarning().noquote() << "markup:" << runtree::quote(markup)
                                 << "\n  scanner:  " << actual << "\n  reference:" << expected;
        }
    }
    QCOMPARE(differences, 0);
}

void TestRobustness::scannerAgreesWithTheRegularExpression_data()
{
    QTest::addColumn<QString>("markup");
    // Rows whose answer turns on a detail of the expression.
    QTest::newRow("bold fails, its first asterisk opens an empty italic") << "**a\nb**";
    QTest::newRow("first double asterisk closes bold") << "**a***b**";
    QTest::newRow("six digits tried before eight") << "[a](#1234567)[b](#12345678)";
    QTest::newRow("label reaches the first valid close") << "[a](1)[b](x)";
    QTest::newRow("label holds brackets") << "[[a]b](red)";
    QTest::newRow("underscore pairs into a target") << "_a [b](https://x_y.org)";
    QTest::newRow("line separator ends a form") << QStringLiteral("*a") + QChar(0x2028) + "b*";
    QTest::newRow("carriage return ends a form") << "~a\rb~ ~c~";
    QTest::newRow("unpaired surrogate inside") << QStringLiteral("*a") + QChar(0xD800) + "b*";
    QTest::newRow("empty target") << "[a]()";
    QTest::newRow("target at the end") << "[a](red";
}

void TestRobustness::scannerAgreesWithTheRegularExpression()
{
    QFETCH(QString, markup);
    QCOMPARE(describeMatches(scannerMatches(markup)), describeMatches(regexMatches(markup)));

    // And on random markup (fixed seed), once.
    if (QByteArray(QTest::currentDataTag()) != "target at the end")
        return;
    QRandomGenerator rng(20250107);
    int differences = 0;
    for (int i = 0; i < 20000; ++i) {
        const QString random = randomMarkup(rng, 1 + int(rng.bounded(i < 19000 ? 40 : 400)));
        const QString scanned = describeMatches(scannerMatches(random));
        const QString expected = describeMatches(regexMatches(random));
        if (scanned != expected && ++differences <= 5) {
            qWarning().noquote() << "markup:" << runtree::quote(random)
                                 << "\n  scanner:   " << scanned << "\n  expression:" << expected;
        }
    }
    QCOMPARE(differences, 0);
}

void TestRobustness::scannerWorkIsLinear_data()
{
    QTest::addColumn<QString>("markup");
    constexpr int length = 200000;
    const auto line = [](const QString &unit) {
        return unit.repeated(length / unit.size());
    };
    // Each of these made a backtracking matcher read to the end of the line from every
    // opening character: work growing with the square of the length.
    QTest::newRow("[_ repeated") << line(QStringLiteral("[_"));
    QTest::newRow("[ repeated") << line(QStringLiteral("["));
    QTest::newRow("bracket forms with unreadable targets") << line(QStringLiteral("[a](1"));
    QTest::newRow("labels with closes that fail late") << line(QStringLiteral("[](aaaaaaaaaa"));
    QTest::newRow("hex targets one digit short") << line(QStringLiteral("[a](#12345"));
    QTest::newRow("asterisk and underscore") << line(QStringLiteral("*_"));
    QTest::newRow("many openings, one close at the end")
        << line(QStringLiteral("[")) + QStringLiteral("](red)");
    QTest::newRow("double asterisks without a close") << line(QStringLiteral("**a"));
    QRandomGenerator rng(11);
    QTest::newRow("random line") << randomMarkup(rng, length).remove(u'\n').remove(u'\r');
}

void TestRobustness::scannerWorkIsLinear()
{
    QFETCH(QString, markup);
    // The parser's scans, its recursion into enclosed texts included, look at each character
    // a bounded number of times: a count, not a time, so it holds on any machine.
    const qint64 work = parseWork(markup);
    qInfo("%s: %lld characters, %lld looked at", QTest::currentDataTag(),
          static_cast<long long>(markup.size()), static_cast<long long>(work));
    QVERIFY2(work <= 32 * markup.size(), qPrintable(QString::number(work)));
    // The parser itself gets through the line (the test's time limit is generous).
    const TextRun root = Parser(baseStyle()).parseText(markup);
    QCOMPARE(runtree::visibleText(root).size() <= markup.size(), true);
}

void TestRobustness::adversarial_data()
{
    QTest::addColumn<QString>("markup");
    const auto rep = [](const QString &unit, int times) {
        return unit.repeated(times);
    };
    QTest::newRow("5001 asterisks") << rep(QStringLiteral("*"), 5001);
    QTest::newRow("4097 underscores") << rep(QStringLiteral("_"), 4097);
    QTest::newRow("3000 tildes") << rep(QStringLiteral("~"), 3000);
    QTest::newRow("5000 opening brackets") << rep(QStringLiteral("["), 5000);
    QTest::newRow("opening brackets then an unreadable target")
        << rep(QStringLiteral("["), 5000) + QStringLiteral("](#12)");
    QTest::newRow("opening brackets then a colour")
        << rep(QStringLiteral("["), 5000) + QStringLiteral("](red)");
    QTest::newRow("unbalanced brackets")
        << rep(QStringLiteral("[a]("), 2000) + rep(QStringLiteral(")"), 10);
    QTest::newRow("closing brackets") << rep(QStringLiteral("]("), 3000) + QStringLiteral("red)");
    QTest::newRow("targets without end") << rep(QStringLiteral("[](aaaa"), 1000);
    QTest::newRow("hex targets one digit short") << rep(QStringLiteral("[a](#12345"), 500);
    QTest::newRow("alternating delimiters") << rep(QStringLiteral("*_~["), 2000);
    QTest::newRow("asterisks and line breaks") << rep(QStringLiteral("**a\n"), 2000);
    QString nested = QStringLiteral("x");
    const QStringList wraps = {QStringLiteral("**%1**"),
                               QStringLiteral("_%1_"),
                               QStringLiteral("~%1~"),
                               QStringLiteral("*%1*"),
                               QStringLiteral("[%1](red)"),
                               QStringLiteral("[%1](#FF00FF)"),
                               QStringLiteral("[%1](https://a.b)")};
    for (int i = 0; i < 400; ++i)
        nested = wraps.at(i % wraps.size()).arg(nested);
    QTest::newRow("deep nesting of every form") << nested;
    QString deepSame = QStringLiteral("x");
    for (int i = 0; i < 1000; ++i)
        deepSame = QStringLiteral("_~") + deepSame + QStringLiteral("~_");
    QTest::newRow("deep nesting of two forms") << deepSame;
    QRandomGenerator rng(7);
    QString longLines;
    for (int i = 0; i < 20; ++i)
        longLines += randomMarkup(rng, 4000).remove(u'\n').remove(u'\r') + u'\n';
    QTest::newRow("twenty random lines of 4 kB") << longLines;
    QTest::newRow("one random line of 64 kB")
        << randomMarkup(rng, 65536).remove(u'\n').remove(u'\r');
}

void TestRobustness::adversarial()
{
    QFETCH(QString, markup);
    QElapsedTimer timer;
    timer.start();
    const TextRun root = Parser(baseStyle()).parseText(markup);
    const qint64 ms = timer.elapsed();
    // No timed assertion; slow inputs are reported for a human to see.
    qInfo("%s: %lld characters parsed in %lld ms", QTest::currentDataTag(),
          static_cast<long long>(markup.size()), static_cast<long long>(ms));
    checkWellFormed(root, markup);
    if (QTest::currentTestFailed())
        return;
    // Inputs short enough for the reference matcher: the same matches at every level.
    if (markup.size() <= 20000)
        QCOMPARE(scannerTree(markup), referenceTree(markup));
}

void TestRobustness::noMarkupIsOnePlainRun()
{
    const QString alphabet = QStringLiteral("abcXYZ 0123456789]()#:/.-@!?,;'\"\\&<>\t\n\r") +
                             QChar(0x2028) + QStringLiteral("жЁ€") + QChar(0xD800) + QChar(0xDC00) +
                             QStringLiteral("\U0001F600");
    QRandomGenerator rng(99);
    const Parser parser(baseStyle());
    for (int i = 0; i < 500; ++i) {
        QString text;
        const int length = 1 + int(rng.bounded(i < 490 ? 200 : 5000));
        for (int k = 0; k < length; ++k)
            text += alphabet.at(rng.bounded(alphabet.size()));
        const TextRun root = parser.parseText(text);
        QCOMPARE(root.children.size(), 1);
        QCOMPARE(root.children.at(0), TextRun::plain(text, baseStyle()));
    }
}

QTEST_GUILESS_MAIN(TestRobustness)
#include "tst_quick_text_robustness.moc"
