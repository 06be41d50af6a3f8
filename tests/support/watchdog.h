#pragma once

// A test that waits too long fails instead of hanging. Made at the start of a test (or of a suite's set-up)
// with the time it may take: when that runs out while the test still waits, the test fails with a list of
// the top-level windows and the active modal window, and every modal window that shows from then on is
// closed so that the nested event loop waiting for it returns. A test that still has not ended some time
// later (a loop that waits for no window) ends the program with that message.
// QV_TEST_TIME_SCALE (a whole number, 1 when unset) multiplies both times, for a run under a tool that slows
// the program many times over (valgrind).

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace qvtest {

// The top-level widgets that are shown, one a line, and the active modal widget.
inline std::string openWindowsReport()
{
    auto describe = [](const QWidget *w) {
        return std::string(w->metaObject()->className()) + " \"" + w->objectName().toStdString() + "\" titled \"" +
               w->windowTitle().toStdString() + '"';
    };
    std::string report = "top-level windows shown:\n";
    for (const QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            report += "  " + describe(w) + (w->isModal() ? " (modal)" : "") + '\n';
    const QWidget *modal = QApplication::activeModalWidget();
    report += "active modal window: " + (modal != nullptr ? describe(modal) : std::string("none")) + '\n';
    return report;
}

class Watchdog {
public:
    explicit Watchdog(int seconds, int graceSeconds = 30)
        : m_seconds(seconds * timeScale()),
          m_thread([this, limit = (seconds + graceSeconds) * timeScale()] { lastResort(limit); })
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { expire(); });
        m_timer.start(m_seconds * 1000);
    }
    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    static int timeScale()
    {
        const char *text = std::getenv("QV_TEST_TIME_SCALE");
        const int scale = text != nullptr ? std::atoi(text) : 1;
        return scale >= 1 && scale <= 100 ? scale : 1;
    }

    void expire()
    {
        const std::string report = openWindowsReport();
        std::fprintf(stderr, "The test still waits after %d s.\n%s", m_seconds, report.c_str());
        ADD_FAILURE() << "the test still waits after " << m_seconds << " s\n" << report;
        // Every modal window is closed from now on: the code that waits for it goes on and the test ends.
        QObject::connect(&m_closer, &QTimer::timeout, [] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        });
        m_closer.start(100);
    }

    // Runs apart from the event loop: a test that waits without one is ended all the same.
    void lastResort(int limit)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_for(lock, std::chrono::seconds(limit), [this] { return m_done; }))
            return;
        const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::fprintf(stderr, "%s still runs after %d s: the test program ends.\n",
                     test != nullptr ? test->name() : "The set-up", limit);
        std::fflush(stderr);
        std::_Exit(1);
    }

    const int m_seconds;
    QTimer m_timer;
    QTimer m_closer;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

} // namespace qvtest
