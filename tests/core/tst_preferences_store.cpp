// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/preferencesstore.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace nubeska;

namespace {

/// Each fixture gets a file of its own: a path QSettings has not seen reads like a new process.
class Fixture
{
public:
    // The path is good only while the fixture lives. An empty `iniText` is how the tests get a
    // store file with no keys, while `freshPath()` gives a name with no file behind it.
    QString file(const QByteArray &iniText)
    {
        const QString path = m_dir.filePath(QStringLiteral("prefs%1.conf").arg(m_count++));
        testsupport::writeFile(path, iniText);
        return path;
    }

    /// A path that no file has had yet.
    QString freshPath() { return m_dir.filePath(QStringLiteral("special%1.conf").arg(m_count++)); }

    // QSettings shares what it holds for a path among its objects in one process, so reading a
    // written path again could be answered from memory. The same bytes under a new name have to be
    // parsed from the text.
    QString copyOf(const QString &path)
    {
        const QString copy = m_dir.filePath(QStringLiteral("copy%1.conf").arg(m_count++));
        // QFile::copy() does not overwrite an existing file; the counter in the name keeps the
        // destination free.
        QFile::copy(path, copy);
        return copy;
    }

private:
    // Deletes the directory with its contents when the fixture is destroyed, so the files must not
    // be used after the slot ends.
    QTemporaryDir m_dir;
    // Shared by the three path methods, so a number is used once per fixture whatever the prefix:
    // prefs0, then copy1, then special2.
    int m_count = 0;
};

} // namespace

// Tests PreferencesStore from outside: INI text goes in through a Fixture, and the parsed values,
// the log texts and the file left on disk are checked. Slots share no state, as each builds its
// own Fixture where it needs files. A slot ending in `_data` fills a table, and QTest runs the
// slot of the same name once per row of it.
class PreferencesStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void emptyStoreLoadsNothing()
    {
        Fixture fixture;
        const StoredPreferences stored = PreferencesStore(fixture.file("")).read();
        // A key that is not in the file gives an empty optional, which differs from a stored value
        // that was refused: only the latter is named in `invalidKeys`.
        QVERIFY(!stored.id && !stored.city && !stored.row && !stored.col && !stored.adv);
        QVERIFY(!stored.fit); // files of earlier versions lack it: the default, off, stays
        QVERIFY(stored.favorites.isEmpty());
        QVERIFY(stored.invalidKeys.isEmpty());
        // The line has places for id, city, row, col, adv and the favourites, in that order. `fit`
        // is not part of it, so five nulls and a list are expected.
        QCOMPARE(PreferencesStore::loadLogMessage(stored),
                 "-> _loadPreferences(): null, null, null, null, null, []");
    }

    void roundTripThroughTheFileAsText()
    {
        Fixture fixture;
        const QString path = fixture.file("");
        // The store is a temporary, destroyed at the end of this statement and so before the file
        // is opened below. What the test then reads is what reached the disk, not what a living
        // object still holds.
        PreferencesStore(path).write({5,
                                      QStringLiteral("Брест (РБ)"),
                                      QStringLiteral("407"),
                                      QStringLiteral("295"),
                                      true,
                                      {3, 17},
                                      true});

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // These checks fix the spelling in the file, not just the values, because a store that
        // wrote and read some other form would still pass the round trip. The whole text is
        // printed when one fails.
        QVERIFY2(text.contains("id=5\n"), text.constData());
        QVERIFY2(text.contains("adv=true\n"), text.constData());
        // The comma makes QSettings quote the value; without quotes it would be read as a list of
        // two strings. An empty list has no comma and is written bare, as `favorites=[]`.
        QVERIFY2(text.contains("favorites=\"[3,17]\"\n"), text.constData());
        QVERIFY2(text.contains("fit=true\n"), text.constData());

        // Read back as another process would: from the text alone.
        const StoredPreferences stored = PreferencesStore(fixture.copyOf(path)).read();
        QCOMPARE(stored.id, std::optional<qint64>(5));
        QCOMPARE(stored.city, std::optional<QString>(QStringLiteral("Брест (РБ)")));
        QCOMPARE(stored.row, std::optional<QString>(QStringLiteral("407")));
        QCOMPARE(stored.col, std::optional<QString>(QStringLiteral("295")));
        QCOMPARE(stored.adv, std::optional<bool>(true));
        QCOMPARE(stored.favorites, (QList<qint64>{3, 17}));
        QCOMPARE(stored.fit, std::optional<bool>(true));
        QCOMPARE(PreferencesStore::loadLogMessage(stored),
                 "-> _loadPreferences(): 5, Брест (РБ), 407, 295, true, [3, 17]");
    }

    void handWrittenFile()
    {
        // Unquoted commas make QSettings hand back a list; the values are still understood.
        Fixture fixture;
        // QSettings splits the city into "Brest" and "RB" and the favourites into "[5" and "9]".
        // The store has to join the parts again before it judges them, and the blank after the
        // comma in the city must come back too.
        const StoredPreferences stored =
            PreferencesStore(
                fixture.file(
                    "id=18\ncity=Brest, RB\nrow=407\ncol=295\nadv=false\nfavorites=[5,9]\n"))
                .read();
        QCOMPARE(stored.id, std::optional<qint64>(18));
        QCOMPARE(stored.city, std::optional<QString>(QStringLiteral("Brest, RB")));
        QCOMPARE(stored.adv, std::optional<bool>(false));
        QCOMPARE(stored.favorites, (QList<qint64>{5, 9}));
    }

    void onlyFavoritesStored()
    {
        Fixture fixture;
        // A file with one key is valid: the missing ones show as null in the log line and do not
        // keep the favourites from loading.
        const StoredPreferences stored =
            PreferencesStore(fixture.file("favorites=\"[5,9]\"\n")).read();
        QCOMPARE(PreferencesStore::loadLogMessage(stored),
                 "-> _loadPreferences(): null, null, null, null, null, [5, 9]");
    }

    // Each row gives a file and the keys that must be refused in it. The keys are compared as a
    // list, so their order counts as well: id before adv before favorites, and row before col.
    void wrongTypesCountAsAbsent_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("invalidKeys");
        QTest::newRow("id not an integer") << QByteArray("id=five\ncity=X\n") << QStringList{"id"};
        // A fraction is refused and not rounded or cut to 1.
        QTest::newRow("id fractional") << QByteArray("id=1.5\n") << QStringList{"id"};
        QTest::newRow("adv not a boolean") << QByteArray("adv=yes\n") << QStringList{"adv"};
        // Only the lower-case words true and false are booleans here; "TRUE", "yes" and "1" are
        // not converted, although a lenient conversion would take them.
        QTest::newRow("adv in capitals") << QByteArray("adv=TRUE\n") << QStringList{"adv"};
        QTest::newRow("fit not a boolean") << QByteArray("fit=1\n") << QStringList{"fit"};
        QTest::newRow("favorites not JSON")
            << QByteArray("favorites=garbage\n") << QStringList{"favorites"};
        // The text is valid JSON, {"a":1}, but not a list, so the key is refused as a whole.
        QTest::newRow("favorites an object")
            << QByteArray("favorites=\"{\\\"a\\\":1}\"\n") << QStringList{"favorites"};
        // The quotes keep the comma from splitting the value. Without the closing bracket the text
        // is no list at all, so 1 and 2 are not rescued from it; entries are judged one by one
        // only inside a complete pair of brackets.
        QTest::newRow("favorites with no closing bracket")
            << QByteArray("favorites=\"[1,2\"\n") << QStringList{"favorites"};
        // Three bad keys in one file are all reported and still do not cost the good city. The
        // favourites here have a closing bracket but no opening one.
        QTest::newRow("all garbage") << QByteArray("id=x\nadv=2\nfavorites=1]\ncity=C\n")
                                     << QStringList{"id", "adv", "favorites"};
        // Rows and columns are grid numbers of a few digits; anything else gives no chart.
        QTest::newRow("row and col with letters")
            << QByteArray("row=12a\ncol=x\ncity=C\n") << QStringList{"row", "col"};
        QTest::newRow("row of 5 digits, col negative")
            << QByteArray("row=12345\ncol=-5\ncity=C\n") << QStringList{"row", "col"};
        QTest::newRow("row with a blank, col empty")
            << QByteArray("row=\"1 2\"\ncol=\ncity=C\n") << QStringList{"row", "col"};
        // Digits alone are allowed: "+7" is refused although a plain integer conversion would
        // accept it.
        QTest::newRow("row a fraction, col with a sign")
            << QByteArray("row=1.5\ncol=+7\ncity=C\n") << QStringList{"row", "col"};
        // Texts longer than 4096 characters are no value this application wrote.
        const QByteArray tooLong(PreferencesStore::maxTextLength + 1, 'x');
        QTest::newRow("city of 4097 characters")
            << QByteArray("city=" + tooLong + "\nrow=1\n") << QStringList{"city"};
        // QSettings splits this at the comma into parts of 4000 and 95 characters, each within the
        // bound. Joined with ", " they make 4000 + 2 + 95 = 4097, one too many, so the length must
        // be checked after joining.
        QTest::newRow("city of 4097 characters, with commas")
            << QByteArray("city=" + tooLong.left(4000) + ", " + tooLong.left(95) + "\nrow=1\n")
            << QStringList{"city"};
        QTest::newRow("row and col of 4097 digits")
            << "row=" + QByteArray(4097, '7') + "\ncol=" + QByteArray(4097, '7') + "\ncity=C\n"
            << QStringList{"row", "col"};
        // As a number this would simply be 0; the key is refused for its length.
        QTest::newRow("id padded beyond 4096 characters") << "id=" + QByteArray(4097, '0') + "\n"
                                                          << QStringList{"id"};
    }

    void wrongTypesCountAsAbsent()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, invalidKeys);
        Fixture fixture;
        const StoredPreferences stored = PreferencesStore(fixture.file(ini)).read();
        // Comparing the full list also catches a key reported by mistake, not just one that was
        // missed. The checks below then make sure that a reported key left no value behind.
        QCOMPARE(stored.invalidKeys, invalidKeys);
        if (invalidKeys.contains(QStringLiteral("id")))
            QVERIFY(!stored.id);
        if (invalidKeys.contains(QStringLiteral("adv")))
            QVERIFY(!stored.adv);
        if (invalidKeys.contains(QStringLiteral("favorites")))
            QVERIFY(stored.favorites.isEmpty());
        if (invalidKeys.contains(QStringLiteral("city")))
            QVERIFY(!stored.city);
        if (invalidKeys.contains(QStringLiteral("row")))
            QVERIFY(!stored.row);
        if (invalidKeys.contains(QStringLiteral("col")))
            QVERIFY(!stored.col);
        // A favourites value refused as a whole is reported once, through `invalidKeys`; its text
        // must not turn up among the dropped entries too.
        QVERIFY(stored.droppedFavorites.isEmpty());
        // The other keys still load.
        if (ini.contains("city=C"))
            QCOMPARE(stored.city, std::optional<QString>(QStringLiteral("C")));
    }

    void gridNumbersOfUpToFourDigitsAreRead()
    {
        Fixture fixture;
        // These are the two ends of the accepted range: one digit, zero included, up to four
        // digits. The values stay text, so they are compared as strings.
        const StoredPreferences stored = PreferencesStore(fixture.file("row=0\ncol=9999\n")).read();
        QVERIFY(stored.invalidKeys.isEmpty());
        QCOMPARE(stored.row, std::optional<QString>(QStringLiteral("0")));
        QCOMPARE(stored.col, std::optional<QString>(QStringLiteral("9999")));
    }

    // Once a value has both brackets, the key counts as valid and each entry is judged by itself:
    // ids are kept in order, others go to `dropped`. Repeated ids are kept. The row of 4097
    // characters is made of "[", 2047 times "1," (4094 characters) and "1]", which gives 2048 ids.
    void favoritesKeepEveryEntryThatIsAnId_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QStringList>("dropped");
        using Ids = QList<qint64>;
        // Unquoted, this reaches the store as the three strings "[17", "abc" and "18]"; the next
        // row has the same content as one string. Both must give the same result.
        QTest::newRow("a word among ids, as written by hand")
            << QByteArray("favorites=[17,abc,18]\n") << Ids{17, 18} << QStringList{"abc"};
        QTest::newRow("a word among ids, quoted")
            << QByteArray("favorites=\"[17,abc,18]\"\n") << Ids{17, 18} << QStringList{"abc"};
        // The dropped entry keeps its quotation marks, so that a warning shows it as JSON text.
        QTest::newRow("a JSON text among ids")
            << QByteArray("favorites=\"[1,\\\"x\\\",2]\"\n") << Ids{1, 2} << QStringList{"\"x\""};
        // 1e19 is above the largest qint64, about 9.22e18, so it cannot be an id even though it is
        // a whole number. The expected texts "1e+300" and "1e+19" show that dropped numbers are
        // printed anew and not copied from the file.
        QTest::newRow("fractions, a nested list, too large")
            << QByteArray("favorites=\"[1.5,[3],4,1e300,1e19]\"\n") << Ids{4}
            << QStringList{"1.5", "[3]", "1e+300", "1e+19"};
        // Blanks around an id are trimmed, and the gaps between commas are skipped without being
        // reported, so this file causes no warning.
        QTest::newRow("blanks and a stray comma")
            << QByteArray("favorites=\"[ 5 ,, 9 ,]\"\n") << Ids{5, 9} << QStringList{};
        // There is no comma inside, so "a;b" is one dropped entry. The brackets are in place,
        // which makes this an empty list and not an invalid key.
        QTest::newRow("nothing but garbage in brackets")
            << QByteArray("favorites=\"[a;b]\"\n") << Ids{} << QStringList{"a;b"};
        // Longer than any other text may be: its entries are ids all the same.
        QTest::newRow("a list of 4097 characters")
            << "favorites=\"[" + QByteArray("1,").repeated(2047) + "1]\"\n"
            << Ids(2048, 1) << QStringList{};
        // 600 times 8 characters is 4800, well over the text bound of 4096. One bad entry near the
        // end must cost itself alone: the 600 ids before it and the 7 after it stay.
        QTest::newRow("a long list with one bad entry")
            << "favorites=\"[" + QByteArray("1234567,").repeated(600) + "x,7]\"\n"
            << Ids(600, 1234567) + Ids{7} << QStringList{"x"};
    }

    void favoritesKeepEveryEntryThatIsAnId()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QList<qint64>, ids);
        QFETCH(QStringList, dropped);
        Fixture fixture;
        const StoredPreferences stored = PreferencesStore(fixture.file(ini)).read();
        // Dropping entries does not make the key invalid, not even when none is left.
        QVERIFY(stored.invalidKeys.isEmpty());
        QCOMPARE(stored.favorites, ids);
        QCOMPARE(stored.droppedFavorites, dropped);
        // Dropped entries give exactly one warning however many there are, and a list without them
        // gives none.
        QCOMPARE(PreferencesStore::loadWarnings(stored),
                 dropped.isEmpty()
                     ? QStringList{}
                     : QStringList{PreferencesStore::droppedFavoritesMessage(dropped)});
    }

    void droppedFavoritesWarningNamesAFewShortEntries()
    {
        QCOMPARE(PreferencesStore::droppedFavoritesMessage({QStringLiteral("abc")}),
                 "-> WARNING: Stored favourites that are no city id are dropped: abc");
        // Seven entries, the first of 1000 characters. The message cuts that one to 24 characters
        // and "...", names five entries in total and counts the remaining two, e and f, as "2
        // more". This keeps a damaged file from flooding the log.
        const QStringList many{QString(1000, u'x'), QStringLiteral("a"), QStringLiteral("b"),
                               QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e"),
                               QStringLiteral("f")};
        QCOMPARE(PreferencesStore::droppedFavoritesMessage(many),
                 "-> WARNING: Stored favourites that are no city id are dropped: " +
                     QString(24, u'x') + "..., a, b, c, d and 2 more");
    }

    void textsUpToTheBoundAreRead()
    {
        Fixture fixture;
        // The bound counts characters, not bytes: 4096 of these take 8192 bytes in the file and
        // must still be read whole.
        const QString city(PreferencesStore::maxTextLength, QChar(0x0416)); // Ж: 2 bytes each
        const StoredPreferences stored =
            PreferencesStore(fixture.file("city=" + city.toUtf8() + "\n")).read();
        QVERIFY(stored.invalidKeys.isEmpty());
        QCOMPARE(stored.city, std::optional<QString>(city));
    }

    void storeFilesOfSaneSizeOnly_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        // The bound is inclusive: a file of exactly `maxFileSize` bytes is read, one byte more is
        // refused.
        QTest::newRow("exactly 1 MiB") << PreferencesStore::maxFileSize << true;
        QTest::newRow("1 MiB and a byte") << PreferencesStore::maxFileSize + 1 << false;
        QTest::newRow("20 MiB") << 20 * PreferencesStore::maxFileSize << false;
    }

    void storeFilesOfSaneSizeOnly()
    {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        // A readable value, then comment lines up to the size.
        QByteArray ini = "id=7\n";
        // One semicolon, 1022 letters and a newline make 1024 bytes.
        const QByteArray comment = ';' + QByteArray(1022, 'c') + '\n';
        // Stops while less than one whole comment line is missing. For 1 MiB, 1023 lines are added
        // to the 5 bytes of the first, which gives 1047557.
        while (ini.size() + comment.size() <= size)
            ini += comment;
        // Fills up what is left with a last comment that has no newline: for 1 MiB that is 1019
        // bytes, the semicolon and 1018 letters. At least one byte must be missing here, or the
        // semicolon would make the file too long; the sizes in the table see to that.
        ini += ';' + QByteArray(size - ini.size() - 1, 'c');
        QCOMPARE(qint64(ini.size()), size);

        Fixture fixture;
        const QString path = fixture.file(ini);
        PreferencesStore store(path);
        const StoredPreferences stored = store.read();
        QCOMPARE(stored.id.has_value(), read);
        // A file that is too large is treated as having no keys, not as having bad ones.
        QVERIFY(stored.invalidKeys.isEmpty());
        QCOMPARE(PreferencesStore::isReadableStore(path), read);

        // A file that is not read is not replaced either.
        store.write({1, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2"), false, {}});
        // An unchanged size shows that the large file was left alone, as the few short values
        // being written could not fill it.
        if (!read)
            QCOMPARE(QFileInfo(path).size(), size);
        else
            QCOMPARE(PreferencesStore(fixture.copyOf(path)).read().city,
                     std::optional<QString>(QStringLiteral("A")));
    }

    void fifoInPlaceOfTheStoreIsNeitherReadNorWritten()
    {
        Fixture fixture;
        const QString path = fixture.freshPath();
        const QByteArray fifo = QFile::encodeName(path);
        // Creates the FIFO under the store's own path. The result is checked, because without a
        // FIFO the rest would test an ordinary missing file.
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);

        // Opening a FIFO that nobody writes to blocks; a store that tried would never return.
        auto access = std::async(std::launch::async, [path] {
            PreferencesStore store(path);
            const std::optional<QString> problem = store.startupProblem();
            const StoredPreferences stored = store.read();
            store.write(
                {1, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2"), false, {}});
            return std::pair(problem, stored);
        });
        // Not a measure of speed: the wait only ends a store that blocked.
        const bool returned = access.wait_for(std::chrono::minutes(2)) == std::future_status::ready;
        // The loop must run even after a timeout: the future of std::async waits for its thread
        // when it is destroyed, so a store still blocked would hang the test itself. If the store
        // has returned, the first check ends the loop at once.
        while (access.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
            // A writer that comes and goes gives a blocked reader its end of file.
            const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        // The results are checked only now, in the test's own thread and with the other one
        // finished. A failing check leaves the slot early, which must not happen while the store
        // is still blocked.
        const auto [problem, stored] = access.get();
        QVERIFY2(returned, "the store blocked on a FIFO");
        QCOMPARE(problem, QStringLiteral("the preference file %1 cannot be read").arg(path));
        QCOMPARE(PreferencesStore::loadLogMessage(stored),
                 "-> _loadPreferences(): null, null, null, null, null, []");
        QVERIFY(stored.invalidKeys.isEmpty());
        struct stat info
        {
        };
        // lstat() looks at the path itself and does not follow a link, so a link put in place of
        // the FIFO would not pass for one.
        QCOMPARE(::lstat(fifo.constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode)); // still the FIFO: nothing was written in its place
    }

    // A missing or empty file is a normal start and no problem. Only something at the path that
    // cannot be read as a store is reported.
    void startupCheckReportsOnlyFilesThatCannotServe_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("problem");
        QTest::newRow("no file yet") << "none" << false;
        QTest::newRow("regular file") << "file" << false;
        QTest::newRow("empty file") << "empty" << false;
        QTest::newRow("directory") << "directory" << true;
        QTest::newRow("file over the size bound") << "huge" << true;
    }

    void startupCheckReportsOnlyFilesThatCannotServe()
    {
        QFETCH(QString, kind);
        QFETCH(bool, problem);
        Fixture fixture;
        QString path = fixture.freshPath();
        if (kind == QLatin1String("file"))
            path = fixture.file("id=7\ncity=A\n");
        else if (kind == QLatin1String("empty"))
            path = fixture.file("");
        else if (kind == QLatin1String("directory"))
            QVERIFY(QDir().mkpath(path));
        else if (kind == QLatin1String("huge"))
            path = fixture.file(QByteArray(PreferencesStore::maxFileSize + 1, ';'));
        const std::optional<QString> found = PreferencesStore(path).startupProblem();
        QCOMPARE(found.has_value(), problem);
        if (found)
            QCOMPARE(*found, QStringLiteral("the preference file %1 cannot be read").arg(path));
        // The check writes nothing: a store that is no file yet is still none.
        if (kind == QLatin1String("none"))
            QVERIFY(!QFileInfo::exists(path));
    }

    void aBadLineIsReportedWithWhatItCostNotAsAnUnreadableFile()
    {
        Fixture fixture;
        const QString path = fixture.file("[General]\nid=5\n\n[notes\ncity=X\nrow=1\n[General]\n"
                                          "adv=true\n[also bad\n");
        PreferencesStore store(path);
        // The file as a whole can be read, so the startup check stays silent and the damage is
        // told by `loadWarnings()` alone.
        QCOMPARE(store.startupProblem(), std::nullopt);
        const StoredPreferences stored = store.read();
        QCOMPARE(stored.id, std::optional<qint64>(5));
        QCOMPARE(stored.city, std::nullopt);
        QCOMPARE(stored.adv, std::optional<bool>(true));
        // One warning per broken header, in file order. Each gives the line number, the text of
        // the line and the keys it cost, or says that none was lost.
        QCOMPARE(PreferencesStore::loadWarnings(stored),
                 (QStringList{"-> WARNING: Line 4 of the preference file, \"[notes\", is a group "
                              "header with no closing bracket; the keys under it are ignored: "
                              "city, row",
                              "-> WARNING: Line 9 of the preference file, \"[also bad\", is a "
                              "group header with no closing bracket; no key is lost with it"}));
    }

    void directoryInPlaceOfTheStoreReadsAsEmpty()
    {
        Fixture fixture;
        const QString path = fixture.freshPath();
        QVERIFY(QDir().mkpath(path));
        PreferencesStore store(path);
        QCOMPARE(PreferencesStore::loadLogMessage(store.read()),
                 "-> _loadPreferences(): null, null, null, null, null, []");
        // Writing must be given up quietly; the directory is neither removed nor replaced by a
        // file.
        store.write({1, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2"), false, {}});
        QVERIFY(QFileInfo(path).isDir());
    }

    void storeThatIsNoFileYetIsCreatedOnWrite()
    {
        Fixture fixture;
        const QString path = fixture.freshPath();
        PreferencesStore store(path);
        // The same object reads first and writes afterwards, so having found no file must not keep
        // it from creating one.
        QVERIFY(!store.read().city);
        store.write({2, QStringLiteral("B"), QStringLiteral("3"), QStringLiteral("4"), true, {}});
        QCOMPARE(PreferencesStore(fixture.copyOf(path)).read().city,
                 std::optional<QString>(QStringLiteral("B")));
    }

    void linkAtTheStoreIsReplacedNotWrittenThrough_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("link to a file") << false;
        QTest::newRow("dangling link") << true;
    }

    void linkAtTheStoreIsReplacedNotWrittenThrough()
    {
        QFETCH(bool, dangling);
        Fixture fixture;
        // For the dangling case the target is just a name, which lets the test see whether a write
        // through the link would create it.
        const QString target =
            dangling ? fixture.freshPath() : fixture.file("two lines\nof notes\n");
        const QString path = fixture.freshPath();
        QVERIFY(QFile::link(target, path));
        PreferencesStore store(path);
        QVERIFY(!store.read().city); // the target is not read

        store.write({2, QStringLiteral("B"), QStringLiteral("3"), QStringLiteral("4"), true, {}});
        if (dangling) {
            // Opening a dangling link for writing creates its target, so a target that exists now
            // would mean that the link was followed.
            QVERIFY(!QFileInfo::exists(target));
        } else {
            QFile kept(target);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("two lines\nof notes\n"));
        }
        const QFileInfo written(path);
        // QFileInfo::isFile() follows links and would also be true for a link to a file, so the
        // link has to be ruled out separately.
        QVERIFY(!written.isSymLink());
        QVERIFY(written.isFile());
        // The new file must not be readable by the group or by others. Only these two bits are
        // looked at.
        QCOMPARE(written.permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
        // The same store that refused the link now reads the file it put there, so the refusal is
        // not remembered.
        QCOMPARE(store.read().city, std::optional<QString>(QStringLiteral("B")));
    }

    void userStoreLivesInTheConfigurationFolder()
    {
        // CTest points XDG_CONFIG_HOME at a folder of this test's own.
        const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
        if (configHome.isEmpty())
            QSKIP("XDG_CONFIG_HOME is not set");
        // The variable holds raw bytes in the encoding of file names, hence decodeName() and not a
        // fixed text encoding. A store made without a path must choose this one.
        QCOMPARE(PreferencesStore().fileName(),
                 QFile::decodeName(configHome) + QStringLiteral("/brannik/nubeska.conf"));
    }

    void saveLogLine_data()
    {
        QTest::addColumn<bool>("adv");
        QTest::addColumn<QList<qint64>>("favorites");
        QTest::addColumn<QString>("expected");
        QTest::newRow("banner removed, two favourites")
            << true << QList<qint64>{3, 17}
            << "_savePreferences(): Калининград (РФ), 339, 241, true, [3, 17]";
        QTest::newRow("no favourites")
            << false << QList<qint64>{}
            << "_savePreferences(): Калининград (РФ), 339, 241, false, []";
    }

    void saveLogLine()
    {
        QFETCH(bool, adv);
        QFETCH(QList<qint64>, favorites);
        QFETCH(QString, expected);
        // The id 42 is set but appears in no expected line: the save message starts with the city,
        // while the load message starts with the id.
        const PreferenceValues values{42,
                                      QStringLiteral("Калининград (РФ)"),
                                      QStringLiteral("339"),
                                      QStringLiteral("241"),
                                      adv,
                                      favorites};
        QCOMPARE(PreferencesStore::saveLogMessage(values), expected);
    }

    void emptyFavoritesAreStoredAsEmptyArray()
    {
        Fixture fixture;
        const QString path = fixture.file("");
        PreferencesStore(path).write(
            {1, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2"), false, {}});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The empty list is written out and the key is not left off, so a file saved without
        // favourites differs from one that never had the key.
        QVERIFY(file.readAll().contains("favorites=[]\n"));
        QCOMPARE(PreferencesStore(fixture.copyOf(path)).read().favorites, QList<qint64>{});
    }
};

// Runs the slots under a QCoreApplication, without a display. The moc output has to be included
// after the class, because a Q_OBJECT class defined in a .cpp file has no header for moc to
// process.
QTEST_GUILESS_MAIN(PreferencesStoreTest)
#include "tst_preferences_store.moc"
