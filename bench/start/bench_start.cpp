// SPDX-License-Identifier: GPL-3.0-or-later
// How fast the real program starts and how much memory it holds. Each run starts a fresh process that
// runs the program's own start sequence (options, single instance, the built-in simulator, the three
// windows, the first show) offscreen, and reports the time from the moment the process was started to
// the first paint of the main window. A scripted user then answers Yes to the connect question and to
// every question after it (the search, the offer to read) and OK to every message; once both devices
// have been read, the process reports its resident memory (VmRSS, and its peak VmHWM).
// The last line says whether the goals are met: at most 150 ms to the first paint, at most 50 MB.
#include "Program.h"
#include "TLumivaneForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace {

qint64 monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

long statusKb(const char *field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0) return std::stol(line.substr(length + 1));
    return -1;
}

// Stamps the end of the main window's first paint: the paint event arrives before the window is drawn,
// the zero timer runs once the drawing has been handed to the screen.
class FirstPaint : public QObject {
public:
    qint64 paintedNs = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && paintedNs == 0 && watched->isWidgetType()) {
            paintedNs = -1;
            QTimer::singleShot(0, this, [this] { paintedNs = monotonicNs(); });
        }
        return QObject::eventFilter(watched, event);
    }
};

int child(int argc, char **argv) {
    FirstPaint firstPaint;
    TLumivaneForm *window = nullptr;
    QTimer user;
    auto beforeShow = [&](TLumivaneForm &form) {
        window = &form;
        form.installEventFilter(&firstPaint);
        user.setInterval(5);
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                QAbstractButton *answer = box->button(QMessageBox::Yes);
                if (!answer) answer = box->button(QMessageBox::Ok);
                if (answer) answer->click();
                return;
            }
            if (firstPaint.paintedNs > 0 && window->model().editing().modelFromDevices() &&
                window->model().editing().commandBusy() == 0 && window->model().link().deviceCount() == 2) {
                std::printf("painted_ns=%lld rss_kb=%ld hwm_kb=%ld\n", (long long)firstPaint.paintedNs,
                            statusKb("VmRSS:"), statusKb("VmHWM:"));
                std::fflush(stdout);
                std::_Exit(0);
            }
        });
        user.start();
    };
    return runProgram(argc, argv, beforeShow);
}

struct Figures {
    double startMs = -1;
    double rssMb = -1;
    double hwmMb = -1;
};

Figures runOnce(const char *self, const QString &runtimeDir) {
    int out[2];
    if (pipe(out) != 0) return {};
    const qint64 startNs = monotonicNs();
    const pid_t pid = fork();
    const QString log = runtimeDir + QStringLiteral("/child.log");
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        // The offscreen platform's notes would bury the figures; shown only should the run fail.
        if (FILE *errors = std::fopen(qPrintable(log), "w")) dup2(fileno(errors), STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("QT_LOGGING_RULES", "qt.qpa.*=false", 1);
        // Its own lock and socket for the single-instance rule, beside any program that runs here.
        setenv("TMPDIR", qPrintable(runtimeDir), 1);
        setenv("XDG_RUNTIME_DIR", qPrintable(runtimeDir), 1);
        execl(self, self, "--bench-child", "--simulate", "--com2", "/nonexistent/bench-com2", nullptr);
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long paintedNs = 0;
    long rss = 0, hwm = 0;
    if (std::sscanf(text.c_str(), "painted_ns=%lld rss_kb=%ld hwm_kb=%ld", &paintedNs, &rss, &hwm) != 3) {
        std::fprintf(stderr, "the program did not report (status %d): %s\n", status, text.c_str());
        QFile errors(log);
        if (errors.open(QIODevice::ReadOnly)) std::fputs(errors.readAll().constData(), stderr);
        return {};
    }
    return {(paintedNs - startNs) / 1e6, rss / 1024.0, hwm / 1024.0};
}

} // namespace

int main(int argc, char **argv) {
    if (argc > 1 && std::strcmp(argv[1], "--bench-child") == 0) {
        // The program sees its own options only.
        argv[1] = argv[0];
        return child(argc - 1, argv + 1);
    }
    QTemporaryDir runtimeDir;
    if (!runtimeDir.isValid()) return 1;
    QFile::setPermissions(runtimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const int runs = 5;
    Figures best;
    double worstRss = 0, worstHwm = 0;
    for (int i = 0; i < runs; ++i) {
        const Figures f = runOnce("/proc/self/exe", runtimeDir.path());
        if (f.startMs < 0) return 1;
        std::printf("run %d: first paint of the main window %.1f ms after the process started; after connect "
                    "and read of two devices VmRSS %.1f MB, VmHWM %.1f MB\n",
                    i + 1, f.startMs, f.rssMb, f.hwmMb);
        std::fflush(stdout);
        if (best.startMs < 0 || f.startMs < best.startMs) best.startMs = f.startMs;
        worstRss = std::max(worstRss, f.rssMb);
        worstHwm = std::max(worstHwm, f.hwmMb);
    }
    const bool startMet = best.startMs <= 150;
    const bool memoryMet = worstHwm <= 50;
    std::printf("start_ms=%.1f rss_mb=%.1f hwm_mb=%.1f (fastest start and largest memory of %d runs)\n",
                best.startMs, worstRss, worstHwm, runs);
    std::printf("goals %s: first paint %.1f ms %s 150 ms, peak resident memory %.1f MB %s 50 MB\n",
                startMet && memoryMet ? "met" : "NOT met", best.startMs, startMet ? "<=" : ">", worstHwm,
                memoryMet ? "<=" : ">");
    return 0;
}
