// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/smallfile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace nubeska;
using Outcome = SmallFileRead::Outcome;

namespace {

// The limit handed to readSmallFile in these tests. The rows make files of 64 and 65 bytes around
// it: 64 must be read whole, 65 must be refused.
constexpr qint64 bound = 64;

/// Puts a thing of `kind` at `path`; `elsewhere` is a free path for what a link points to.
bool make(const QString &kind, const QString &path, const QString &elsewhere)
{
    const QByteArray native = QFile::encodeName(path);
    if (kind == QLatin1String("file"))
        testsupport::writeFile(path, "[General]\nx=1\n");
    else if (kind == QLatin1String("empty"))
        testsupport::writeFile(path, {});
    else if (kind == QLatin1String("at the bound"))
        testsupport::writeFile(path, QByteArray(bound, 'a'));
    else if (kind == QLatin1String("over the bound"))
        testsupport::writeFile(path, QByteArray(bound + 1, 'a'));
    else if (kind == QLatin1String("read-only file")) {
        testsupport::writeFile(path, "[General]\nx=1\n");
        // The bytes go in before the mode is set, since a file of mode 0400 no longer opens for
        // writing to an ordinary user.
        return ::chmod(native.constData(), 0400) == 0;
    } else if (kind == QLatin1String("fifo"))
        return ::mkfifo(native.constData(), 0600) == 0;
    else if (kind == QLatin1String("directory"))
        return QDir().mkpath(path);
    else if (kind == QLatin1String("link to a file")) {
        testsupport::writeFile(elsewhere, "x=1\n");
        return QFile::link(elsewhere, path);
    } else if (kind == QLatin1String("dangling link"))
        return QFile::link(elsewhere, path);
    // A kind without a branch, such as "none" or "device", creates nothing and still returns true,
    // so the caller goes on with the path as it is.
    return true;
}

// Gives the file type bits of what stands at `path` itself, or 0 when lstat fails, as it does when
// nothing is there. lstat does not follow a link, so a link shows as S_IFLNK and cannot pass for
// the regular file it points to.
mode_t kindOf(const QString &path)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & S_IFMT;
}

// Unlike kindOf(), this follows links. A file that cannot be opened gives the same empty result as
// an empty file. Do not call it on a FIFO without a writer: the open would block.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each table row names a kind, make() puts it at a fresh path, and the test compares what the
// reader or the writer reports with what is then on disk. All rows share one temporary folder, so
// they stay apart only by their file names.
class SmallFileTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_count = 0;

    // The counter never goes back, so no row meets what an earlier one left: f0, f1, f2 and so on.
    // The names hold no dot, which lets the search for leftovers use "f1.*" without also matching
    // f10.
    QString freshPath() { return m_dir.filePath(QStringLiteral("f%1").arg(m_count++)); }

private slots:
    void readsOnlySmallRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("regular file") << "file" << Outcome::Read << QByteArray("[General]\nx=1\n");
        QTest::newRow("empty file") << "empty" << Outcome::Read << QByteArray("");
        QTest::newRow("exactly at the bound")
            << "at the bound" << Outcome::Read << QByteArray(bound, 'a');
        QTest::newRow("a byte over the bound")
            << "over the bound" << Outcome::Refused << QByteArray();
        QTest::newRow("FIFO with no writer") << "fifo" << Outcome::Refused << QByteArray();
        QTest::newRow("directory") << "directory" << Outcome::Refused << QByteArray();
        QTest::newRow("link to a regular file")
            << "link to a file" << Outcome::Refused << QByteArray();
        // Refused rather than Missing: the link itself exists, though its target does not.
        QTest::newRow("dangling link") << "dangling link" << Outcome::Refused << QByteArray();
        QTest::newRow("device") << "device" << Outcome::Refused << QByteArray();
        QTest::newRow("missing") << "none" << Outcome::Missing << QByteArray();
    }

    void readsOnlySmallRegularFiles()
    {
        QFETCH(QString, kind);
        QFETCH(Outcome, outcome);
        QFETCH(QByteArray, bytes);
        const QString path =
            kind == QLatin1String("device") ? QStringLiteral("/dev/null") : freshPath();
        QVERIFY(make(kind, path, freshPath()));

        // Opening a FIFO that nobody writes to blocks; a reader that tried would never return.
        auto reading =
            std::async(std::launch::async, [path] { return readSmallFile(path, bound); });
        // Not a measure of speed: the wait only ends a reader that blocked.
        const bool returned =
            reading.wait_for(std::chrono::minutes(2)) == std::future_status::ready;
        // This must come before the check of `returned`. A failed check leaves the function, and
        // the destructor of a std::async future waits for its thread, so a reader still blocked
        // would hang the whole test. With O_NONBLOCK the writer's own open fails at once when no
        // reader has the FIFO open, and the loop tries again after 100 ms.
        while (reading.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
            // A writer that comes and goes gives a blocked reader its end of file.
            const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        QVERIFY2(returned, "the reader blocked");
        const SmallFileRead read = reading.get();
        QCOMPARE(read.outcome, outcome);
        QCOMPARE(read.bytes, bytes);
        // A reason is given exactly when the file was not read, so Missing needs one as much as
        // Refused.
        QCOMPARE(read.isRead(), read.why.isEmpty());
    }

    void aFolderMissingOnTheWayIsAMissingFile()
    {
        const QString file = freshPath();
        testsupport::writeFile(file, "x");
        QCOMPARE(readSmallFile(m_dir.filePath(QStringLiteral("none/f")), bound).outcome,
                 Outcome::Missing);
        // Here a plain file stands where a folder is needed, while in the check above the folder
        // does not exist. Both count as Missing.
        QCOMPARE(readSmallFile(file + QStringLiteral("/f"), bound).outcome, Outcome::Missing);
    }

    void replacesOnlyWhatIsOurs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("nothing yet") << "none" << true;
        QTest::newRow("regular file") << "file" << true;
        QTest::newRow("exactly at the bound") << "at the bound" << true;
        QTest::newRow("link to a file, replaced itself") << "link to a file" << true;
        QTest::newRow("dangling link") << "dangling link" << true;
        // Too large to be read, but a regular file at our path: ours to replace.
        QTest::newRow("a byte over the bound") << "over the bound" << true;
        // The user said it is not to change; a rename over it would have succeeded.
        QTest::newRow("read-only file") << "read-only file" << false;
        QTest::newRow("FIFO") << "fifo" << false;
        QTest::newRow("directory") << "directory" << false;
    }

    void replacesOnlyWhatIsOurs()
    {
        QFETCH(QString, kind);
        QFETCH(bool, replaced);
        const QString path = freshPath();
        const QString elsewhere = freshPath();
        QVERIFY(make(kind, path, elsewhere));
        const mode_t before = kindOf(path);
        // For a dangling link this is empty, and it must still be empty afterwards: a write that
        // went through the link would have created the target.
        const QByteArray target = contentsOf(elsewhere);

        // These are Qt's permission flags, not the bits of st_mode, so they can only be compared
        // with another value from QFileInfo.
        const mode_t modeBefore = QFileInfo(path).permissions();
        const SmallFileWrite written = replaceSmallFile(path, "new\n");
        QCOMPARE(written.isWritten(), replaced);
        QCOMPARE(written.why.isEmpty(), replaced);
        if (replaced) {
            // For the link rows this shows that the link gave way to a regular file, since
            // kindOf() would still report a link.
            QCOMPARE(kindOf(path), mode_t(S_IFREG));
            QCOMPARE(contentsOf(path), QByteArray("new\n"));
        } else {
            QCOMPARE(kindOf(path), before);
            QCOMPARE(mode_t(QFileInfo(path).permissions()), modeBefore);
            if (kind == QLatin1String("read-only file"))
                QCOMPARE(contentsOf(path), QByteArray("[General]\nx=1\n"));
        }
        QCOMPARE(contentsOf(elsewhere), target); // what a link points to is never written
        // No temporary file is left beside it.
        QCOMPARE(QDir(m_dir.path())
                     .entryList({QFileInfo(path).fileName() + QStringLiteral(".*")}, QDir::Files)
                     .size(),
                 0);
    }

    void theFolderIsMadeWhenMissing()
    {
        // Two folder levels, "made" and "made/for", are absent here, so creating just the last one
        // would not be enough.
        const QString path = m_dir.filePath(QStringLiteral("made/for/it"));
        QVERIFY(replaceSmallFile(path, "x=1\n").isWritten());
        QCOMPARE(readSmallFile(path, bound).bytes, QByteArray("x=1\n"));
    }
};

QTEST_GUILESS_MAIN(SmallFileTest)
#include "tst_small_file.moc"
