// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/initext.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace nubeska;

/// QSettings, which wrote and read the settings files before, is the reference: the same bytes
/// must read alike, and the same values must be written alike.
class IniTextTest : public QObject
{
    Q_OBJECT

private:
    // Holds the files of both tests; QTemporaryDir removes the directory when the test object
    // goes.
    QTemporaryDir m_dir;
    // Counts on through the rows of both tests and is never reset, since QTest runs them on one
    // object and a repeated number would bring back an earlier path.
    int m_count = 0;

    /// A path QSettings has not seen, so it reads the file afresh.
    QString freshPath() { return m_dir.filePath(QStringLiteral("s%1.conf").arg(m_count++)); }

private slots:
    // The rows hold input alone. What to expect is worked out by QSettings at run time, so a new
    // row needs no expected value, and odd input is covered as whatever QSettings makes of it.
    void readsAsQSettingsDoes_data()
    {
        QTest::addColumn<QByteArray>("text");
        const auto row = [](const char *name, const QByteArray &text) {
            QTest::newRow(name) << text;
        };
        row("as the application writes it",
            "[General]\nadv=true\ncity=\"\\\"A\\\", \\\\ \\t\xd0\x91\"\ncol=295\n"
            "favorites=\"[3,17]\"\nid=5\nrow=407\n");
        row("no group, blanks around keys and values", "  id = 5 \n\tcity =  a b  \n");
        // Without quotes a comma separates list items, so [17,abc,18] becomes the three texts
        // "[17", "abc" and "18]". In the first row the quotes keep [3,17] one text.
        row("unquoted commas make a list", "city=Brest, RB\nfavorites=[17,abc,18]\nx= a ,b,\n");
        row("quotes and lists mixed", "city=\"a, b\", c\nx=\"q\"tail\ny=\" a \" , \" b \"\n");
        row("comments", "; a comment\nid=5 ; after a value\ncity=\"a;b\"\nrow=1;2\n");
        row("escapes", "a=\\a\\b\\f\\n\\r\\t\\v\\\"\\?\\'\\\\\nb=\\x41b\\x4g\nc=\\101\\0x\n"
                       "d=\\q\ne=\"a\\x\"\nf=ab  \\\ng=\\x\n");
        row("a line continued", "city=a\\\nb\nrow=c\\\r\nd\n");
        row("a quote over two lines", "city=\"multi\nline\"\nrow=2\n");
        // The name of the general group is matched without regard to case, so [general] returns to
        // the top level and id ends as 7. The 6 belongs to Other/id.
        row("later values win, across groups", "id=5\n[Other]\nid=6\n[general]\nid=7\n");
        // The percent sign marks a real group named General, as opposed to the top level, so its
        // id is not a top-level key.
        row("groups that are not the top level", "[%General]\nid=1\n[a]\ncity=b\n");
        // %64 stands for d and %U0063 for c, which makes the keys id and city. A backslash in a
        // key separates groups, so the third line is a/b and drops out of the comparison below.
        row("escaped keys", "i%64=5\n%U0063ity=x\na\\b=1\nbad%zz=2\n");
        row("typed values", "a=@@b\nb=@ByteArray(xy)\nc=@String(s)\nd=@Invalid()\ne=@other\n"
                            "f=@ByteArray(1), @@2\n");
        row("lines without a value", "garbage\n#c\nid=5\n");
        row("a group left open", "[General\nid=5\n");
        row("byte-order mark", "\xef\xbb\xbfid=5\n");
        row("line ends of all kinds", "id=5\r\ncity=a\rrow=1\n\n\ncol=2");
        row("empty", "");
        row("invalid UTF-8", "city=a\xff\xfe b\n");
    }

    void readsAsQSettingsDoes()
    {
        QFETCH(QByteArray, text);
        const QString path = freshPath();
        {
            // The block ends the life of the file object, which flushes and closes it, before
            // QSettings opens the same path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        const QSettings reference(path, QSettings::IniFormat);
        const initext::Document document = initext::parse(text);
        // Input that QSettings calls a format error must be marked malformed, and no other. The
        // comparison of entries below still runs for such rows, so whatever could be read has to
        // match as well.
        QCOMPARE(document.malformed, reference.status() == QSettings::FormatError);
        // Keys with a '/' are of a group below the top level: the document keeps them, for a
        // write to keep them too, but reads none.
        QStringList read = document.entries.keys();
        read.removeIf([](const QString &key) { return key.contains(u'/'); });
        const QStringList keys = reference.childKeys();
        // The lists are compared as they stand, so the order of the keys counts along with their
        // names.
        QCOMPARE(read, keys);
        for (const QString &key : keys)
            QCOMPARE(document.entries.value(key).value, reference.value(key));
    }

    void writesAsQSettingsDoes_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("number") << "407";
        QTest::newRow("Cyrillic") << "Брест (РБ)";
        QTest::newRow("outside the basic plane") << "a\U0001F600b";
        QTest::newRow("separators") << "a, b; c = d";
        QTest::newRow("quotes and backslashes") << "\"a\" \\ b";
        QTest::newRow("blank at either end") << " a ";
        QTest::newRow("control characters") << QStringLiteral("\t\n\r\a\b\f\v\x01\x1f!");
        // The literal is split because C++ would read \x01 followed by a as the single escape
        // \x1a. The file format has the same trap: a plain a behind a written \x1 would be read
        // back as part of the escape. The g is no hex digit and shows the harmless case.
        QTest::newRow("a hex digit after an escape") << QStringLiteral("\x01"
                                                                       "a\x02"
                                                                       "F\x03g");
        QTest::newRow("a nul") << QString(QChar(0)) + QStringLiteral("1");
        // A leading @ introduces typed values in the file, so this text has to be escaped or it
        // would come back as a byte array.
        QTest::newRow("starting with @") << "@ByteArray(x)";
        QTest::newRow("delete") << QStringLiteral("\x7f");
        QTest::newRow("empty") << "";
    }

    void writesAsQSettingsDoes()
    {
        QFETCH(QString, value);
        const QString path = freshPath();
        {
            // QSettings writes its file at the latest when it is destroyed, so the block has to
            // end before the file is read.
            QSettings reference(path, QSettings::IniFormat);
            reference.setValue(QStringLiteral("b"), value);
            reference.setValue(QStringLiteral("a"), QStringLiteral("1"));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QMap<QString, initext::Entry> entries;
        // Both sides are given b before a, so the byte comparison also covers the order in which
        // the lines are written.
        entries.insert(QStringLiteral("b"), initext::textEntry(QStringLiteral("b"), value));
        entries.insert(QStringLiteral("a"),
                       initext::textEntry(QStringLiteral("a"), QStringLiteral("1")));
        const QByteArray written = initext::write(entries);
        QCOMPARE(written, file.readAll());
        // And it reads back as the value.
        QCOMPARE(initext::parse(written).entries.value(QStringLiteral("b")).value, QVariant(value));
        // The entry made by textEntry must itself hold the text, without a detour through write
        // and parse.
        QCOMPARE(entries.value(QStringLiteral("b")).value, QVariant(value));
    }
};

QTEST_GUILESS_MAIN(IniTextTest)
#include "tst_ini_text.moc"
