// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "chartstorepicture.h"
#include "core/chartfreshness.h"
#include "core/chartstore.h"
#include "core/displaypicture.h"
#include "core/global.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace nubeska;

namespace {

/// An entry's bytes as the store writes them, with every field chosen by the test.
QByteArray entryBytes(int row, int col, const QByteArray &png, const QByteArray &run = "2026121606",
                      QByteArray size = {}, QByteArray checksum = {})
{
    // An empty size or checksum asks for the true value, taken from png. A test that wants a head
    // at odds with its picture passes the wrong value itself.
    if (size.isEmpty())
        size = QByteArray::number(png.size());
    if (checksum.isEmpty())
        checksum = QCryptographicHash::hash(png, QCryptographicHash::Sha256).toHex();
    // The layout is a line with the format's name and version, one "name value" line per field, a
    // blank line, then the picture. Both size and sha256 cover the picture bytes alone, not the
    // head.
    return "nubeska-chart 1\nrow " + QByteArray::number(row) + "\ncol " + QByteArray::number(col) +
           "\nrun " + run + "\nreceived 1765864800000\nsize " + size + "\nsha256 " + checksum +
           "\n\n" + png;
}

QByteArray pngOf(const QImage &image)
{
    return DisplayPicture::encodePng(image);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // A QVERIFY that fails in a helper returns from the helper alone: the test is marked as
    // failed, but its caller runs on. WriteOnly also truncates, so an older file at the path is
    // replaced.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

/// Whether anything, even a dangling link, stands at `path`.
bool exists(const QString &path)
{
    // lstat() looks at the link itself. QFile::exists() would follow it and report a dangling link
    // as absent, hiding an entry that was not removed.
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

void setUsed(const QString &path, qint64 secondsAgo)
{
    // Sets back the modification time, which the trim tests below rely on as the time of last use.
    // ReadWrite opens the file without truncating it, so its contents stay.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-secondsAgo),
                             QFileDevice::FileModificationTime));
}

} // namespace

// Exercises the chart store from outside: tests put charts or place hand-made files under entry
// names, then look at what get() returns and what is left in the folder. The tests that touch the
// disk each work in a QTemporaryDir of their own, so they can run in any order. The store trims
// and cleans its folder as part of put(), which is why several tests write one more chart just to
// set that off. The last tests cover the texts that tell how old a chart is.
class ChartStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void keepsTheChartOfAGridPoint()
    {
        QTemporaryDir dir;
        // Neither level of this folder exists yet, so put() has to create both.
        const QString folder = dir.filePath(QStringLiteral("cache/charts"));
        ChartStore store(folder);
        StoredChart chart = chartstoretest::chartFor(339, 241, 7);
        chart.runStamp = QStringLiteral("2026121606");
        QVERIFY(store.put(chart));

        // Hidden names are listed too, so a temporary file left behind by the write would fail the
        // comparison.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("339-241.chart")});
        struct stat status = {};
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &status), 0);
        // The folder is open to its owner alone, whatever the umask of the test run.
        QCOMPARE(status.st_mode & 0777, 0700u);

        const std::optional<StoredChart> read = store.get(339, 241);
        QVERIFY(read);
        QCOMPARE(read->row, 339);
        QCOMPARE(read->col, 241);
        QCOMPARE(read->runStamp, QStringLiteral("2026121606"));
        QCOMPARE(read->receivedMillis, chart.receivedMillis);
        // QImage equality also fails on differing formats, and a decoded PNG need not come back as
        // RGB32, so the picture is converted first.
        QCOMPARE(read->image.convertToFormat(QImage::Format_RGB32), chart.image);
        QVERIFY(!store.get(339, 242));
        // Row and column must not be interchangeable: 241-339 is another point than 339-241.
        QVERIFY(!store.get(241, 339));

        // A newer chart replaces the entry.
        chart.runStamp = QStringLiteral("2026121612");
        QVERIFY(store.put(chart));
        QCOMPARE(store.get(339, 241)->runStamp, QStringLiteral("2026121612"));
        QCOMPARE(
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
            1);
    }

    // A chart that came as PNG is kept byte for byte, without its picture in memory; the entry
    // reads back as that picture.
    void keepsPngBytesAsTheyCame()
    {
        QTemporaryDir dir;
        ChartStore store(dir.filePath(QStringLiteral("charts")));
        const StoredChart source = chartstoretest::chartFor(339, 241, 3);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(source.image.save(&buffer, "PNG", 0)); // a compression the store never uses
        StoredChart chart = source;
        chart.image = QImage();
        chart.png = png;
        QVERIFY(store.put(chart));

        QFile entry(dir.filePath(QStringLiteral("charts/339-241.chart")));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        // Looks at the file itself, because get() returns the same pixels whether or not the PNG
        // was encoded anew.
        QVERIFY(entry.readAll().endsWith(png));
        const std::optional<StoredChart> read = store.get(339, 241);
        QVERIFY(read);
        QCOMPARE(read->image.convertToFormat(QImage::Format_RGB32), source.image);

        chart.png.clear();
        QVERIFY(!store.put(chart)); // neither bytes nor a picture
    }

    void defaultFolderFollowsTheCacheHome()
    {
        // qgetenv() returns a null array for an unset variable and an empty one for a variable set
        // to nothing. The isNull() test below keeps the two apart when restoring.
        const QByteArray saved = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", "/somewhere/cache");
        QCOMPARE(ChartStore::defaultDirectory(),
                 QStringLiteral("/somewhere/cache/brannik/nubeska/charts"));
        if (saved.isNull())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", saved);
    }

    // A coordinate is accepted when it consists of ASCII digits alone and lies between 0 and
    // 99999. The highest row and the one above it fix the limit from both sides.
    void gridPointComesFromNumbersAlone_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("col");
        QTest::addColumn<bool>("valid");
        QTest::newRow("city") << "339"
                              << "241" << true;
        QTest::newRow("zeros") << "0"
                               << "0" << true;
        QTest::newRow("highest") << "99999"
                                 << "99999" << true;
        QTest::newRow("too high") << "100000"
                                  << "1" << false;
        QTest::newRow("empty") << ""
                               << "241" << false;
        QTest::newRow("negative") << "-1"
                                  << "241" << false;
        // QString::toInt() would take a plus sign or a leading blank, so conversion alone is not
        // enough to turn these rows down.
        QTest::newRow("plus") << "+1"
                              << "241" << false;
        QTest::newRow("blank") << " 339"
                               << "241" << false;
        QTest::newRow("path") << "../339"
                              << "241" << false;
        QTest::newRow("letters") << "339a"
                                 << "241" << false;
        // These characters are decimal digits in Unicode, and QChar::isDigit() says so. A check
        // built on it would let them through.
        QTest::newRow("wide digits") << QString::fromUtf8("３３９") << "241" << false;
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("٣٣٩") << "241" << false;
    }

    void gridPointComesFromNumbersAlone()
    {
        QFETCH(QString, row);
        QFETCH(QString, col);
        QFETCH(bool, valid);
        QCOMPARE(ChartStore::gridPoint(row, col).has_value(), valid);
    }

    // The kind serves as row name and as the key of the if chain in the test. A kind added here
    // needs a branch with the same spelling: without one no file is written, get() finds nothing
    // and the row passes without testing anything.
    void unsoundEntriesAreAbsentAndRemoved_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind :
             {"truncated picture", "truncated head", "random bytes", "empty", "oversized", "fifo",
              "symlink to a sound entry", "dangling symlink", "folder", "another grid point",
              "flipped picture byte", "size disagrees", "bytes appended", "row not a number",
              "unknown field", "no checksum", "run not UTF-8", "picture not PNG",
              "picture too large to decode"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void unsoundEntriesAreAbsentAndRemoved()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("charts"));
        QVERIFY(QDir().mkpath(folder));
        // The name has to be the one the store looks up for row 1, column 2, otherwise get() would
        // never meet the prepared file.
        const QString path = folder + QStringLiteral("/1-2.chart");
        const QByteArray png = pngOf(chartstoretest::chartFor(1, 2, 0).image);
        // The sound entry is the starting point for most kinds, which then spoil one thing, so
        // that a refusal can be traced to that one thing.
        const QByteArray sound = entryBytes(1, 2, png);
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.chart"));

        if (kind == QLatin1String("truncated picture")) {
            // Half of the picture is cut off while the head stays whole, so the size field
            // promises more bytes than follow.
            writeFile(path, sound.left(sound.size() - png.size() / 2));
        } else if (kind == QLatin1String("truncated head")) {
            // The first three lines take 16 + 6 + 6 = 28 bytes, so 40 bytes end inside the run
            // line, after "run 20261216".
            writeFile(path, sound.left(40));
        } else if (kind == QLatin1String("random bytes")) {
            QByteArray noise(4096, Qt::Uninitialized);
            // 1024 values of 4 bytes fill the 4096 bytes. The fixed seed gives the same noise on
            // each run, so a failure can be repeated.
            QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(noise.data()), 1024);
            writeFile(path, noise);
        } else if (kind == QLatin1String("empty")) {
            writeFile(path, {});
        } else if (kind == QLatin1String("oversized")) {
            writeFile(path, sound);
            QFile file(path);
            // One byte above the limit is the smallest size that has to be refused.
            QVERIFY(file.resize(ChartStore::maxEntryBytes + 1)); // sparse: costs no disk
        } else if (kind == QLatin1String("fifo")) {
            // A plain open for reading blocks on a FIFO until a writer comes, and here none does.
            // A get() that opened it that way would hang the test.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("symlink to a sound entry")) {
            writeFile(elsewhere, sound);
            // The target is a sound entry, so the link itself has to be the reason for refusal.
            QVERIFY(QFile::link(elsewhere, path));
        } else if (kind == QLatin1String("dangling symlink")) {
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("nothing")), path));
        } else if (kind == QLatin1String("folder")) {
            // A folder cannot be removed like a file, yet it must go as well, or the later put()
            // could not take its name.
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("another grid point")) {
            // Size and checksum are right; only the grid point in the head, 2-1, disagrees with
            // the file name, 1-2.
            writeFile(path, entryBytes(2, 1, png));
        } else if (kind == QLatin1String("flipped picture byte")) {
            QByteArray bytes = sound;
            // Flipping the lowest bit of a byte near the end leaves the length as it was, so the
            // size field still agrees and the checksum does not.
            bytes[bytes.size() - 20] = char(bytes[bytes.size() - 20] ^ 1);
            writeFile(path, bytes);
        } else if (kind == QLatin1String("size disagrees")) {
            // The checksum still covers the whole picture, while the size is one byte short of it.
            writeFile(path,
                      entryBytes(1, 2, png, "2026121606", QByteArray::number(png.size() - 1)));
        } else if (kind == QLatin1String("bytes appended")) {
            writeFile(path, sound + "more");
        } else if (kind == QLatin1String("row not a number")) {
            QByteArray bytes = sound;
            bytes.replace("row 1\n", "row x\n");
            writeFile(path, bytes);
        } else if (kind == QLatin1String("unknown field")) {
            QByteArray bytes = sound;
            // A head with a field the store does not know is refused, not read with that line
            // skipped.
            bytes.replace("row 1\n", "row 1\nhost evil\n");
            writeFile(path, bytes);
        } else if (kind == QLatin1String("no checksum")) {
            QByteArray bytes = sound;
            // Removes the whole line: 7 characters of "sha256 ", 64 hex digits and the line break.
            // The blank line that ends the head stays in place.
            bytes.remove(bytes.indexOf("sha256 "), 7 + 64 + 1);
            writeFile(path, bytes);
        } else if (kind == QLatin1String("run not UTF-8")) {
            // Percent-decoded, this is the bytes FF and FE, neither of which can occur in UTF-8.
            writeFile(path, entryBytes(1, 2, png, "%FF%FE"));
        } else if (kind == QLatin1String("picture not PNG")) {
            QByteArray bmp;
            QBuffer buffer(&bmp);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(chartstoretest::chartFor(1, 2, 0).image.save(&buffer, "BMP"));
            // entryBytes() computes a matching size and checksum for the BMP, so the format of the
            // picture is all that is wrong.
            writeFile(path, entryBytes(1, 2, bmp));
        } else if (kind == QLatin1String("picture too large to decode")) {
            // A small PNG whose head claims 30000 x 30000 pixels.
            QFile claim(QFINDTESTDATA("../fuzz/corpus/image/claims-30000x30000.png"));
            // At 4 bytes a pixel, 30000 x 30000 would need 3.6 GB. The entry is otherwise
            // consistent, so the claim has to be turned down before memory is set aside for it.
            QVERIFY(claim.open(QIODevice::ReadOnly));
            writeFile(path, entryBytes(1, 2, claim.readAll()));
        }

        ChartStore store(folder);
        QElapsedTimer took;
        took.start();
        QVERIFY(!store.get(1, 2));
        // Being absent is not enough: get() must also have cleared the name, whatever kind of
        // thing stood there.
        QVERIFY(!exists(path));
        // What a link pointed to is not the store's.
        if (kind == QLatin1String("symlink to a sound entry"))
            QCOMPARE(QFile(elsewhere).size(), sound.size());
        // The same name written anew is sound again.
        QVERIFY(store.put(chartstoretest::chartFor(1, 2, 3)));
        QVERIFY(store.get(1, 2));
    }

    void fifoWithAWriterDoesNotHangTheTrim()
    {
        // A FIFO under an entry's name is removed by the trim, which never opens it.
        QTemporaryDir dir;
        ChartStore store(dir.path());
        const QString fifo = dir.filePath(QStringLiteral("5-5.chart"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Writing 1-1 sets off the trim, which covers the whole folder and so meets 5-5.chart.
        QVERIFY(store.put(chartstoretest::chartFor(1, 1, 0)));
        QVERIFY(!exists(fifo));
    }

    void keepsTheMostRecentlyUsedWithinCount()
    {
        QTemporaryDir dir;
        ChartStore store(dir.path());
        for (int i = 0; i < 32; ++i) {
            QVERIFY(store.put(chartstoretest::chartFor(i, 0, i)));
            // Entry 0 was last used 1000 seconds ago and entry 31 969 seconds ago. Without these
            // times all entries would carry nearly the same one and the order of removal would be
            // left to chance.
            setUsed(dir.filePath(ChartStore::entryName(i, 0)), 1000 - i); // 0 is the oldest
        }
        // Showing the oldest makes it the most recently used.
        QVERIFY(store.get(0, 0));
        // This is the 33rd entry, one above the 32 the store keeps, so exactly one has to go.
        QVERIFY(store.put(chartstoretest::chartFor(99, 99, 0)));

        // After get(0, 0) the oldest entry is 1-0, at 999 seconds. It is removed, while 0-0 and
        // the next oldest, 2-0, stay.
        const QStringList names = QDir(dir.path()).entryList(QDir::Files);
        QCOMPARE(names.size(), 32);
        QVERIFY(names.contains(QStringLiteral("0-0.chart")));
        QVERIFY(names.contains(QStringLiteral("99-99.chart")));
        QVERIFY(!names.contains(QStringLiteral("1-0.chart")));
        QVERIFY(names.contains(QStringLiteral("2-0.chart")));
    }

    void keepsTheMostRecentlyUsedWithinSize()
    {
        QTemporaryDir dir;
        // Six entries of 15 MiB each (sparse), the first the oldest: 90 MiB together.
        for (int i = 0; i < 6; ++i) {
            const QString path = dir.filePath(ChartStore::entryName(i, 0));
            writeFile(path, {});
            QFile file(path);
            // The files hold nothing but zeros, so the trim is tested on size and time alone; it
            // is not expected to check what an entry contains.
            QVERIFY(file.resize(15 * 1024 * 1024));
            // The time is set last, because resizing the file renews its modification time.
            setUsed(path, 1000 - i);
        }
        ChartStore store(dir.path());
        QVERIFY(store.put(chartstoretest::chartFor(9, 9, 0)));
        // Four old entries make 60 MiB, which leaves room for the small new one; a fifth would
        // make 75 MiB. QDir sorts by name unless told otherwise, so the lists can be compared as a
        // whole.
        const QStringList names = QDir(dir.path()).entryList(QDir::Files);
        // The new entry and the four newest fit under 64 MiB; the two oldest went.
        QCOMPARE(names, (QStringList{QStringLiteral("2-0.chart"), QStringLiteral("3-0.chart"),
                                     QStringLiteral("4-0.chart"), QStringLiteral("5-0.chart"),
                                     QStringLiteral("9-9.chart")}));
    }

    void everyEntryLeftByKilledWritesIsSound()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("charts"));
        constexpr int kills = 200;
        // All the writers share one folder, so each later one also starts among whatever the
        // killed ones left there.
        for (int k = 0; k < kills; ++k) {
            QProcess writer;
            writer.start(QStringLiteral(CHARTSTORE_WRITER_EXE), {folder, QString::number(k * 13)});
            QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
            // Killed after one to three entries are complete, in the middle of a later one.
            const int complete = 1 + k % 3;
            int lines = 0;
            while (lines < complete) {
                // Several lines can arrive in one read. Waiting while a full line is already
                // buffered could time out, since waitForReadyRead() waits for new data. If just
                // part of a line has come, the outer loop waits again.
                if (!writer.canReadLine())
                    QVERIFY2(writer.waitForReadyRead(30000),
                             qPrintable(QString::fromLocal8Bit(writer.readAllStandardError())));
                while (writer.canReadLine() && lines < complete) {
                    QVERIFY(writer.readLine().startsWith("wrote "));
                    ++lines;
                }
            }
            // On Unix this is SIGKILL, which the writer cannot catch, so it gets no chance to
            // finish or tidy up.
            writer.kill();
            QVERIFY(writer.waitForFinished(30000));
            // A writer that had ended by itself would report NormalExit, and the round would not
            // have tested a cut-off write.
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        }

        ChartStore store(folder);
        int found = 0;
        for (int row = 0; row < 5; ++row) {
            for (int col = 0; col < 5; ++col) {
                const std::optional<StoredChart> chart = store.get(row, col);
                if (!chart)
                    continue;
                ++found;
                QCOMPARE(chart->row, row);
                QCOMPARE(chart->col, col);
                // The stamp is derived from the grid point: row 2, column 3 gives 2 * 5 + 3 = 13,
                // hence "2026121613". An entry holding another point's data would not match.
                QCOMPARE(chart->runStamp,
                         QStringLiteral("20261216%1").arg(row * 5 + col, 2, 10, QLatin1Char('0')));
                QCOMPARE(chart->image.pixel(5, 5), chartstoretest::colourOf(row, col));
                // The two pixels lie far apart, so a picture filled just in part would show at one
                // of them.
                QCOMPARE(chart->image.pixel(295, 95), chartstoretest::colourOf(row, col));
            }
        }
        // Points that no writer reached may be absent, so the loop alone would also pass on an
        // empty folder. This makes sure that entries were really compared.
        QVERIFY(found >= 5);
        // What is left besides the entries are temporary files of writes cut short.
        for (const QString &name :
             QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            QVERIFY2(name.endsWith(QStringLiteral(".chart")) ||
                         name.endsWith(QStringLiteral(".tmp")),
                     qPrintable(name));
        }
    }

    // A folder the store does not own is left as it is: nothing written, chmodded or removed in
    // it, and the store tells once that it is not used.
    void actsOnlyInAFolderOfItsOwn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("the charts folder is a link to another folder") << "charts link";
        QTest::newRow("the folder above, under the cache, is a link") << "parent link";
        QTest::newRow("the charts folder is a file") << "charts file";
    }

    void actsOnlyInAFolderOfItsOwn()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
        // This must come before the store is created below, since a ChartStore without a folder
        // argument takes its place from the cache home.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
        // The guard runs on each way out, including the early return of a failed QVERIFY, so later
        // tests find the variable as it was.
        const auto restoreCache = qScopeGuard([&savedCache] {
            if (savedCache.isNull())
                qunsetenv("XDG_CACHE_HOME");
            else
                qputenv("XDG_CACHE_HOME", savedCache);
        });
        QStringList log;
        setLogObserver([&log](const QString &line) { log << line; });
        // The observer holds a reference to log. Locals are destroyed in reverse order, so this
        // guard detaches it while log still exists.
        const auto stopLog = qScopeGuard([] { setLogObserver({}); });

        // The other folder: a note, a hidden temporary file of someone else's, a stale file of
        // the store's own pattern, and more charts than the store keeps.
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        // Mode 0755 differs from the 0700 the store gives its own folder, so a chmod through the
        // link would show up in the snapshot.
        QVERIFY(QFile::setPermissions(
            elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                           QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        writeFile(elsewhere + QStringLiteral("/.notes.tmp"), "two lines\nof notes\n");
        setUsed(elsewhere + QStringLiteral("/.notes.tmp"), 3600);
        writeFile(elsewhere + QStringLiteral("/.1-1.chart.99-0.tmp"), "cut short");
        // An hour is old enough for the store to remove such a file in its own folder, so its
        // survival here means something.
        setUsed(elsewhere + QStringLiteral("/.1-1.chart.99-0.tmp"), 3600);
        // 40 files are more than the 32 entries the store keeps, so a trim that followed the link
        // would remove some of them.
        for (int i = 0; i < 40; ++i)
            writeFile(elsewhere + QLatin1Char('/') + ChartStore::entryName(i, 0), "not a chart");
        const auto snapshot = [&elsewhere] {
            QStringList files;
            const QDir folder(elsewhere);
            // Records name, size and modification time of each item, with hidden and special files
            // included, so that a file added, removed or rewritten changes the list.
            for (const QFileInfo &info : folder.entryInfoList(
                     QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                     QDir::Name)) {
                files << info.fileName() + QLatin1Char(' ') + QString::number(info.size()) +
                             QLatin1Char(' ') +
                             QString::number(info.lastModified().toMSecsSinceEpoch());
            }
            struct stat status = {};
            (void)::stat(QFile::encodeName(elsewhere).constData(), &status);
            // The mode of the folder itself goes last, in octal.
            files << QString::number(status.st_mode & 07777, 8);
            return files;
        };
        const QStringList before = snapshot();

        const QString nubeska = dir.filePath(QStringLiteral("cache/brannik/nubeska"));
        const QString charts = nubeska + QStringLiteral("/charts");
        if (kind == QLatin1String("charts link")) {
            QVERIFY(QDir().mkpath(nubeska));
            QVERIFY(QFile::link(elsewhere, charts));
        } else if (kind == QLatin1String("parent link")) {
            // With a real charts folder behind the link, the last part of the path looks in order.
            // The store has to notice the link one level higher.
            QVERIFY(QDir().mkpath(elsewhere + QStringLiteral("/charts")));
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("cache/brannik"))));
            QVERIFY(QFile::link(elsewhere, nubeska));
        } else {
            QVERIFY(QDir().mkpath(nubeska));
            writeFile(charts, "a file");
        }
        // Taken again because the parent link case has just added a charts folder to elsewhere;
        // the store is measured against this state.
        const QStringList beforeRun = snapshot();
        if (kind != QLatin1String("parent link"))
            QCOMPARE(beforeRun, before);

        ChartStore store;
        // directory() still names the intended folder, although the store will not use it.
        QCOMPARE(store.directory(), charts);
        QVERIFY(!store.get(0, 0));
        QVERIFY(!store.put(chartstoretest::chartFor(339, 241, 1)));
        store.putLater(chartstoretest::chartFor(340, 241, 2));
        // putLater() may write after it returns. Without this wait the snapshot could be taken
        // before a wrong write had happened.
        store.waitForWrites();
        QVERIFY(!store.get(339, 241));

        QCOMPARE(snapshot(), beforeRun);
        // The warning names the part of the path that is at fault: the linked parent in that case,
        // otherwise the charts folder.
        const QString folder = kind == QLatin1String("parent link") ? nubeska : charts;
        const QString reason = kind == QLatin1String("charts file")
                                   ? QStringLiteral("is not a folder")
                                   : QStringLiteral("is a symbolic link");
        // get(), put() and putLater() have all been turned down by now, yet one line is logged,
        // not one for each call.
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().endsWith(
                     QStringLiteral("] -> WARNING: The chart store is not used this session: ") +
                     folder + QLatin1Char(' ') + reason),
                 qPrintable(log.first()));
    }

    // In its own folder the store removes its own stale temporary files and no other hidden one.
    void removesOnlyItsOwnStaleTemporaryFiles()
    {
        QTemporaryDir dir;
        // Near misses of the store's pattern: an unrelated name, one without the number pair
        // before .tmp, one whose row is not a number, and one with something after .tmp.
        const QStringList others{QStringLiteral(".notes.tmp"), QStringLiteral(".1-1.chart.tmp"),
                                 QStringLiteral(".x-1.chart.5-0.tmp"),
                                 QStringLiteral(".1-1.chart.5-0.tmp.keep")};
        const QString own = QStringLiteral(".1-1.chart.12345-7.tmp");
        for (const QString &name : others + QStringList{own}) {
            writeFile(dir.filePath(name), "something");
            // All files get the same age, so the name alone decides which one is removed.
            setUsed(dir.filePath(name), 3600);
        }
        ChartStore store(dir.path());
        QVERIFY(store.put(chartstoretest::chartFor(2, 2, 0)));
        for (const QString &name : others)
            QVERIFY2(exists(dir.filePath(name)), qPrintable(name));
        QVERIFY(!exists(dir.filePath(own)));
    }

    void freshnessTexts_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<qint64>("age");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("line");
        const qint64 minute = 60000;
        QTest::newRow("three hours")
            << "2026121606" << 3 * 60 * minute
            << QString::fromUtf8("Нет связи с сервисом прогнозов. Показан прогноз от 16.12 06:00 "
                                 "UTC, получен 3 ч назад.")
            << QString::fromUtf8("Прогон 16.12 06:00 UTC · получен 3 ч назад");
        // 59999 ms is one millisecond short of a minute, the last age that counts as just now.
        QTest::newRow("under a minute")
            << "2026121618" << qint64(59999)
            << QString::fromUtf8("Нет связи с сервисом прогнозов. Показан прогноз от 16.12 18:00 "
                                 "UTC, получен только что.")
            << QString::fromUtf8("Прогон 16.12 18:00 UTC · получен только что");
        QTest::newRow("minutes") << "2026123100" << 59 * minute
                                 << QString::fromUtf8("Нет связи с сервисом прогнозов. Показан "
                                                      "прогноз от 31.12 00:00 UTC, получен 59 мин "
                                                      "назад.")
                                 << QString::fromUtf8(
                                        "Прогон 31.12 00:00 UTC · получен 59 мин назад");
        // Ages are rounded down: 50 hours are 2 days and 2 hours, and the text says 2 days.
        QTest::newRow("days") << "2026121606" << 50 * 60 * minute
                              << QString::fromUtf8("Нет связи с сервисом прогнозов. Показан "
                                                   "прогноз от 16.12 06:00 UTC, получен 2 дн "
                                                   "назад.")
                              << QString::fromUtf8("Прогон 16.12 06:00 UTC · получен 2 дн назад");
        // When the clock was set back, the receipt lies in the future. The text then says just now
        // and shows no negative age.
        QTest::newRow("clock set back") << "2026121606" << -5 * minute
                                        << QString::fromUtf8("Нет связи с сервисом прогнозов. "
                                                             "Показан прогноз от 16.12 06:00 UTC, "
                                                             "получен только что.")
                                        << QString::fromUtf8("Прогон 16.12 06:00 UTC · получен "
                                                             "только что");
        QTest::newRow("run unknown") << "" << 3 * 60 * minute
                                     << QString::fromUtf8("Нет связи с сервисом прогнозов. "
                                                          "Показан прогноз прошлого прогона, "
                                                          "получен 3 ч назад.")
                                     << QString::fromUtf8("Получен 3 ч назад");
        // Hours go from 00 to 23, so this stamp is no valid run, and both texts fall back to the
        // wording used for an unknown run.
        QTest::newRow("hour 24") << "2026121624" << 3 * 60 * minute
                                 << QString::fromUtf8("Нет связи с сервисом прогнозов. Показан "
                                                      "прогноз прошлого прогона, получен 3 ч "
                                                      "назад.")
                                 << QString::fromUtf8("Получен 3 ч назад");
    }

    void freshnessTexts()
    {
        QFETCH(QString, run);
        QFETCH(qint64, age);
        QFETCH(QString, notice);
        QFETCH(QString, line);
        // The present is passed in as received + age, so the texts do not depend on the clock of
        // the machine.
        const qint64 received = 1765864800000;
        QCOMPARE(chartfreshness::storedNotice(run, received, received + age), notice);
        // A service that answered, but with an error or no picture, is not said to be out of reach.
        QCOMPARE(chartfreshness::storedNotice(run, received, received + age,
                                              chartfreshness::FailureCause::ServiceError),
                 QString(notice).replace(QStringLiteral("Нет связи с сервисом прогнозов"),
                                         QStringLiteral("Сервис прогнозов ответил ошибкой")));
        // With true as the last argument the line tells the age of the chart; the next test passes
        // false and gets the time of receipt.
        QCOMPARE(chartfreshness::line(run, received, received + age, true), line);
    }

    void freshLineTellsTheLocalTimeOfReceipt()
    {
        const qint64 received = 1765864800000;
        // The expected time is worked out in the zone of the machine, so the test holds in any
        // time zone, while the run is still told in UTC.
        const QString local = QDateTime::fromMSecsSinceEpoch(received).toLocalTime().toString(
            QStringLiteral("HH:mm"));
        // Two hours (7200000 ms) have passed since receipt, yet the line gives the clock time and
        // not "2 hours ago".
        QCOMPARE(
            chartfreshness::line(QStringLiteral("2026121606"), received, received + 7200000, false),
            QString::fromUtf8("Прогон 16.12 06:00 UTC · получен в ") + local);
    }
};

QTEST_GUILESS_MAIN(ChartStoreTest)
#include "tst_chart_store.moc"
