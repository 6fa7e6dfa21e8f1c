// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QLocalSocket;
class QSocketNotifier;
class QWidget;

namespace nubeska {

/// One running instance per user: two would write the same settings and preference files. The
/// first start listens on a local socket in the runtime directory; a later start finds it there,
/// asks the running instance to come to the front and ends. A socket left behind by a process
/// that died answers nobody, and the next start takes it over.
///
/// Only processes of the same user reach the socket (the runtime directory and the socket are
/// the user's alone), and all a peer can ask is that the window come to the front. A peer that
/// does not ask within `peerRequestMillis` is dropped, and of more than `maxPeers` waiting the
/// oldest gives way; running out of descriptors costs the connections of that moment, never the
/// socket: the instance stays the one a later start finds.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    /// $XDG_RUNTIME_DIR/<application id>-<user id>.socket (Qt's runtime location, which has its
    /// own fallback when the variable is unset).
    [[nodiscard]] static QString defaultSocketPath();

    static constexpr int peerRequestMillis = 2000;
    static constexpr int maxPeers = 8;

    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject *parent = nullptr);
    ~SingleInstance() override;

    enum class Claim
    {
        /// This process is to run: it now holds the socket (nobody held it, or only a stale one
        /// was there), or neither answer is to be had (an unusable runtime directory does not
        /// keep the application from starting).
        Run,
        /// A running instance answered and was asked to come to the front.
        Raised,
        /// A running instance holds the socket but did not answer (it is stopped or hangs): a
        /// second window would be worse than none.
        Unanswered,
    };
    [[nodiscard]] Claim claim();

    /// Whether this process listens for later starts.
    [[nodiscard]] bool isListening() const;

    /// Brings `window` to the front whenever a later start asks for it.
    void raiseOnRequest(QWidget *window);

    /// Shows a shown `window` unminimised, raised and active.
    static void bringToFront(QWidget *window);

Q_SIGNALS:
    /// A later start asked for the running window.
    void activationRequested();

private:
    enum class Answer
    {
        Nobody,
        Answered,
        Silent,
    };
    [[nodiscard]] Answer askRunningInstance() const;
    [[nodiscard]] bool listen();
    void acceptPeers();
    /// Takes one waiting connection and closes it at once: what makes room when the process has
    /// no descriptor left for it.
    void refusePeerWithSpareDescriptor();
    void serve(QLocalSocket *peer);

    QString m_path;
    int m_listener = -1;
    /// Held to be given up for a moment when descriptors run out.
    int m_spare = -1;
    /// The socket file this process bound, removed at the end only if it is still that one.
    quint64 m_device = 0;
    quint64 m_inode = 0;
    QSocketNotifier *m_acceptable = nullptr;
    /// Connected peers that have not asked yet, oldest first.
    QList<QLocalSocket *> m_peers;
};

} // namespace nubeska
