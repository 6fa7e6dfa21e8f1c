// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "smallfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nubeska {

namespace {

SmallFileRead refusal(SmallFileRead::Outcome outcome, QString why)
{
    return {outcome, {}, std::move(why)};
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

SmallFileRead readSmallFile(const QString &path, qint64 maxBytes)
{
    using Outcome = SmallFileRead::Outcome;
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        switch (error) {
        case ENOENT:
        case ENOTDIR:
            return refusal(Outcome::Missing, systemError(error));
        case ELOOP: // what O_NOFOLLOW answers for a link
            return refusal(Outcome::Refused, QStringLiteral("a symbolic link"));
        case EACCES:
        case EPERM:
        case ENXIO: // a socket, or a device with nothing behind it
        case ENODEV:
        case EISDIR:
            return refusal(Outcome::Refused, systemError(error));
        default:
            return refusal(Outcome::Failed, systemError(error));
        }
    }
    struct stat status
    {
    };
    SmallFileRead result;
    if (::fstat(fd, &status) != 0) {
        result = refusal(Outcome::Failed, systemError(errno));
    } else if (!S_ISREG(status.st_mode)) {
        result = refusal(Outcome::Refused, QStringLiteral("not a regular file"));
    } else if (status.st_size > maxBytes) {
        result = refusal(Outcome::Refused, QStringLiteral("larger than %1 bytes").arg(maxBytes));
    } else {
        // One byte more than the bound tells a file that grew past it since.
        const qint64 limit = maxBytes + 1;
        QByteArray bytes(qsizetype(std::min<qint64>(status.st_size + 1, limit)), Qt::Uninitialized);
        qsizetype done = 0;
        int error = 0;
        while (done < limit) {
            if (done == bytes.size())
                bytes.resize(qsizetype(limit)); // it grew since it was looked at
            const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                error = errno;
            if (n <= 0)
                break;
            done += n;
        }
        if (error != 0) {
            result = refusal(Outcome::Failed, systemError(error));
        } else if (done > maxBytes) {
            result =
                refusal(Outcome::Refused, QStringLiteral("larger than %1 bytes").arg(maxBytes));
        } else {
            bytes.truncate(done);
            result = {Outcome::Read, std::move(bytes), {}};
        }
    }
    ::close(fd);
    return result;
}

SmallFileWrite replaceSmallFile(const QString &path, const QByteArray &contents)
{
    using Outcome = SmallFileWrite::Outcome;
    const auto failed = [](int error) {
        return SmallFileWrite{Outcome::Failed, error, systemError(error)};
    };
    const QByteArray native = QFile::encodeName(path);
    struct stat existing
    {
    };
    if (::lstat(native.constData(), &existing) == 0) {
        // A regular file at our path is ours whatever its size: one too large to be read is
        // replaced all the more, or nothing would ever be saved there again.
        if (!S_ISLNK(existing.st_mode) && !S_ISREG(existing.st_mode))
            return {Outcome::NotOurs, 0, QStringLiteral("not a regular file")};
        // Renaming over it would succeed, but the user said the file is not to change.
        if (S_ISREG(existing.st_mode) && (existing.st_mode & S_IWUSR) == 0)
            return {Outcome::ReadOnly, 0, QStringLiteral("the file is read-only")};
    } else if (errno != ENOENT) {
        return failed(errno);
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QTemporaryFile written(path + QStringLiteral(".XXXXXX"));
    // Each step's error number is taken before anything else can change it.
    errno = 0;
    if (!written.open())
        return failed(errno != 0 ? errno : EIO);
    errno = 0;
    if (written.write(contents) != contents.size() || !written.flush())
        return failed(errno != 0 ? errno : EIO);
    if (::fsync(written.handle()) != 0)
        return failed(errno);
    if (::rename(QFile::encodeName(written.fileName()).constData(), native.constData()) != 0)
        return failed(errno);
    written.setAutoRemove(false); // it has the file's name now
    return {};
}

} // namespace nubeska
