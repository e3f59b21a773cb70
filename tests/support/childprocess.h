#pragma once

// Running a program of the build as a separate process, to its end: the tool, or a test build
// that ends itself at a chosen write as a kill would end it.
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <utility>

struct Result {
    int exitCode = -1;  // -1 when it did not end by itself within a minute
    QString out;
    QString err;
};

// With `crashAfterWrites` zero or more, a test build ends just before its write that many plus
// one (SONORELO_CRASH_AFTER_WRITES); without it, such a build runs through and says on its
// standard error how many writes it made. `variables` are set in its environment besides.
inline Result runProgram(const QString& program, const QStringList& arguments,
                         int crashAfterWrites = -1,
                         const QList<std::pair<QString, QString>>& variables = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (crashAfterWrites >= 0)
        environment.insert(QStringLiteral("SONORELO_CRASH_AFTER_WRITES"),
                           QString::number(crashAfterWrites));
    for (const auto& [name, value] : variables) environment.insert(name, value);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Result result;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("%1 did not finish normally").arg(program);
        return result;
    }
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// How many writes a test build said it made ("writes: N"), run through; -1 when it failed or
// did not say.
inline int writesMade(const Result& result) {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("writes: (\\d+)")).match(result.err);
    return result.exitCode == 0 && match.hasMatch() ? match.captured(1).toInt() : -1;
}
