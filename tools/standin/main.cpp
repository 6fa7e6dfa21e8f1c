// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// nubeska-standin: serves the forecast page, the meteogram and the configuration document on
// 127.0.0.1, optionally misbehaving, so nothing ever needs the real services.

#include "standinserver.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

namespace {

// Turns the command line into a standin::Options, hands it to a StandInServer and runs the event
// loop until the program ends. Each endpoint has a fault option and a delay option, kept together
// in a FaultFlags so that one loop can register them and a later one can read them back. Values
// are checked before the server is created, and a bad one ends the process through fail() with a
// message on stderr. Options must be registered before the parser runs, and the parser must run
// before a value is read.
struct FaultFlags
{
    standin::Endpoint endpoint;
    QCommandLineOption fault;
    QCommandLineOption delay;
};

// Never returns, so callers go on without an else branch, for example dereferencing a parsed value
// right after the check. std::exit() does not unwind the stack, so the locals of main() are not
// destroyed on this path.
[[noreturn]] void fail(const QString &message)
{
    QTextStream(stderr) << "nubeska-standin: " << message << Qt::endl;
    std::exit(1);
}

// Both bounds are inclusive. Text that is empty, not a number or too large for an int clears ok
// and is refused like a value out of range. Defaults take the same path, so a default outside its
// own bounds would stop every start that leaves the option out.
int intValue(const QCommandLineParser &parser, const QCommandLineOption &option, int low, int high)
{
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < low || value > high) {
        fail(QStringLiteral("--%1 wants a number from %2 to %3, not \"%4\"")
                 .arg(option.names().constFirst())
                 .arg(low)
                 .arg(high)
                 .arg(parser.value(option)));
    }
    return value;
}

} // namespace

int main(int argc, char *argv[])
{
    // Charts are painted into images; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks the platform plugin while this object is constructed, so the variable has to be set
    // before this line. A value already set by the user is kept.
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("nubeska-standin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local stand-in of the forecast service and the configuration server.\n"
                       "Listens on 127.0.0.1 only and serves\n"
                       "  /um/php/meteorogram_map_um.php?ntype=&row=&col=&lang=\n"
                       "  /um/metco/mgram_pict.php?ntype=&fdate=&row=&col=&lang=&dummy=\n"
                       "  /info.brannik.nubeska.json\n\n"
                       "Faults for --page-fault, --chart-fault, --config-fault:\n") +
        standin::faultHelp() +
        QStringLiteral("\nDelays (--*-delay, milliseconds) combine with any fault."));
    parser.addHelpOption();

    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port to listen on; 0 picks a free one."),
                                  QStringLiteral("port"), QStringLiteral("8765"));
    const QCommandLineOption cert(QStringLiteral("cert"),
                                  QStringLiteral("PEM certificate; with --key serves HTTPS."),
                                  QStringLiteral("file"));
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("PEM private key."),
                                 QStringLiteral("file"));
    const QCommandLineOption config(
        QStringLiteral("config"),
        QStringLiteral("File served as the configuration document (default: {})."),
        QStringLiteral("file"));
    const QCommandLineOption chartWidth(QStringLiteral("chart-width"),
                                        QStringLiteral("Width of the charts (540 or 630)."),
                                        QStringLiteral("pixels"), QStringLiteral("540"));
    const QCommandLineOption chartHeight(QStringLiteral("chart-height"),
                                         QStringLiteral("Height of the charts."),
                                         QStringLiteral("pixels"), QStringLiteral("660"));
    const QCommandLineOption now(
        QStringLiteral("now"),
        QStringLiteral("Fixed current time (ISO 8601, UTC) that decides the announced run."),
        QStringLiteral("time"));
    const QCommandLineOption run(QStringLiteral("run"),
                                 QStringLiteral("Announce this run stamp (yyyyMMddHH)."),
                                 QStringLiteral("stamp"));
    const QCommandLineOption verbose(
        QStringLiteral("verbose"),
        QStringLiteral("Print a line for every answer: the endpoint, the status, the body bytes "
                       "written, and whether the client closed the connection first."));
    parser.addOptions({port, cert, key, config, chartWidth, chartHeight, now, run, verbose});

    // For the name "page" this makes --page-fault and --page-delay. The fault has no default, so
    // isSet() tells later whether one was asked for, while the delay defaults to 0 and can be read
    // in either case.
    const auto faultFlags = [](standin::Endpoint endpoint, const QString &name) {
        return FaultFlags{
            endpoint,
            QCommandLineOption(QStringLiteral("%1-fault").arg(name),
                               QStringLiteral("Fault of the %1 endpoint (see above).").arg(name),
                               QStringLiteral("fault")),
            QCommandLineOption(QStringLiteral("%1-delay").arg(name),
                               QStringLiteral("Delay before the %1 answer.").arg(name),
                               QStringLiteral("ms"), QStringLiteral("0"))};
    };
    const QList<FaultFlags> faults{faultFlags(standin::Endpoint::Page, QStringLiteral("page")),
                                   faultFlags(standin::Endpoint::Chart, QStringLiteral("chart")),
                                   faultFlags(standin::Endpoint::Config, QStringLiteral("config"))};
    for (const FaultFlags &flags : faults)
        parser.addOptions({flags.fault, flags.delay});
    // Handles --help and unknown options itself by printing a text and exiting, so the code below
    // sees only a command line that parsed.
    parser.process(app);

    standin::Options options;
    // The range check comes before the cast, so the narrowing to 16 bits cannot change the number.
    options.port = quint16(intValue(parser, port, 0, 65535));
    options.certFile = parser.value(cert);
    options.keyFile = parser.value(key);
    // True when exactly one of the two was given; both or neither is accepted.
    if (options.certFile.isEmpty() != options.keyFile.isEmpty())
        fail(QStringLiteral("--cert and --key go together"));
    options.chartWidth = intValue(parser, chartWidth, 200, 4000);
    options.chartHeight = intValue(parser, chartHeight, 400, 4000);
    // Without --config the document that Options starts with stays in place. An empty file still
    // replaces it, with no bytes.
    if (parser.isSet(config)) {
        QFile file(parser.value(config));
        if (!file.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
        options.configDocument = file.readAll();
    }
    if (parser.isSet(now)) {
        QDateTime fixed = QDateTime::fromString(parser.value(now), Qt::ISODate);
        if (!fixed.isValid())
            fail(QStringLiteral("--now wants an ISO 8601 time, not \"%1\"").arg(parser.value(now)));
        // A time typed without a zone is parsed as local time. Changing the spec keeps the digits,
        // so 2026-03-05T12:00 means 12:00 UTC on any machine, whereas a conversion would shift it
        // by the local offset. Times with a Z or an offset skip this step.
        if (fixed.timeSpec() == Qt::LocalTime)
            fixed.setTimeSpec(Qt::UTC);
        // Captured by value because the clock outlives this block.
        options.clock = [fixed] {
            return fixed;
        };
    }
    // Empty when --run is absent, as the option has no default; otherwise passed on as typed.
    options.fixedRun = parser.value(run);

    for (const FaultFlags &flags : faults) {
        standin::Behaviour behaviour;
        if (parser.isSet(flags.fault)) {
            const std::optional<standin::Behaviour> parsed =
                standin::parseFault(parser.value(flags.fault));
            if (!parsed) {
                fail(QStringLiteral("unknown fault \"%1\" for --%2")
                         .arg(parser.value(flags.fault), flags.fault.names().constFirst()));
            }
            behaviour = *parsed;
        }
        // Set after the fault, because assigning the parsed behaviour replaces the whole object
        // and would discard an earlier delay. The upper limit is one day, 86,400,000 ms, which
        // fits an int.
        behaviour.delayMs = intValue(parser, flags.delay, 0, 24 * 3600 * 1000);
        switch (flags.endpoint) {
        case standin::Endpoint::Page:
            options.page = behaviour;
            break;
        case standin::Endpoint::Chart:
            options.chart = behaviour;
            break;
        case standin::Endpoint::Config:
            options.config = behaviour;
            break;
        }
    }

    standin::StandInServer server(std::move(options));
    if (parser.isSet(verbose)) {
        // Connected before listen(), so the first answer is reported too.
        QObject::connect(&server, &standin::StandInServer::answerEnded, &server,
                         [](standin::Endpoint endpoint, int status, qint64 bytes, bool complete) {
                             // Indexed by the enum's numeric value, so the order must match Page,
                             // Chart, Config counted from 0; a new endpoint needs a name here.
                             static const char *const names[] = {"page", "chart", "config"};
                             std::printf("%s: %d, %lld body bytes%s\n",
                                         names[static_cast<int>(endpoint)], status,
                                         static_cast<long long>(bytes),
                                         complete ? "" : ", closed by the client");
                             // Output to a pipe or a file is buffered, so without the flush a
                             // reader would get the lines late.
                             std::fflush(stdout);
                         });
    }
    if (!server.listen())
        fail(server.errorString());
    // Printed only once listening has succeeded, so a script can wait for this line before it
    // connects. With --port 0 the port is not settled until then.
    std::printf("nubeska-standin listening on %s\n", qPrintable(server.baseUrl().toString()));
    std::fflush(stdout);
    return app.exec();
}
