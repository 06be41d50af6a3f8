#pragma once

// A TCP stand-in between the program and the test database, on 127.0.0.1: it passes bytes both ways
// until a statement that holds a marker has gone through to the server, and then freezes, as a server
// that stops answering does (a hung process, a middlebox that holds the connection): no byte passes any
// more on the connections open then, and connections made afterwards are taken and left unanswered.
// passNewConnections() lets the connections made from then on through again; the frozen ones stay
// frozen. Runs on a thread of its own, so that it goes on while the program's thread waits. Ended with
// the object: every connection it holds is closed then.

#include <QByteArray>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace qvtest {

class FreezingProxy {
public:
    using Clock = std::chrono::steady_clock;

    FreezingProxy(int targetPort, QByteArray marker) : m_targetPort(targetPort), m_marker(std::move(marker))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = loopback(0);
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
            ::listen(m_listener, 64) != 0 || ::pipe2(m_wake, O_CLOEXEC) != 0)
            return;
        socklen_t size = sizeof a;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&a), &size);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~FreezingProxy()
    {
        if (m_thread.joinable()) {
            const char stop = 's';
            [[maybe_unused]] const auto written = ::write(m_wake[1], &stop, 1);
            m_thread.join();
        }
        for (const Pair &p : m_pairs) {
            ::close(p.client);
            if (p.server >= 0)
                ::close(p.server);
        }
        for (int fd : {m_listener, m_wake[0], m_wake[1]})
            if (fd >= 0)
                ::close(fd);
    }
    FreezingProxy(const FreezingProxy &) = delete;
    FreezingProxy &operator=(const FreezingProxy &) = delete;

    // The port the program connects to; 0 when the stand-in could not listen.
    int port() const { return m_port; }
    bool frozen() const { return m_frozen.load(); }
    // When the statement with the marker had gone through.
    Clock::time_point frozenAt() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_frozenAt;
    }
    // Connections taken while frozen and left unanswered.
    int heldConnections() const { return m_held.load(); }
    void passNewConnections() { m_passNew.store(true); }

private:
    struct Pair {
        int client = -1;
        int server = -1; // -1: held unanswered
        bool passing = true;
        QByteArray tail; // the last bytes from the client, for a marker split between reads
    };

    static sockaddr_in loopback(int port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }

    static bool sendAll(int fd, const char *data, ssize_t size)
    {
        while (size > 0) {
            const ssize_t n = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            data += n;
            size -= n;
        }
        return true;
    }

    void accept()
    {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        Pair p;
        p.client = client;
        if (m_frozen.load() && !m_passNew.load()) {
            p.passing = false;
            ++m_held;
        } else {
            p.server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a = loopback(m_targetPort);
            if (p.server < 0 || ::connect(p.server, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
                ::close(client);
                if (p.server >= 0)
                    ::close(p.server);
                return;
            }
        }
        m_pairs.push_back(std::move(p));
    }

    void freeze()
    {
        for (Pair &p : m_pairs)
            p.passing = false;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_frozenAt = Clock::now();
        }
        m_frozen.store(true);
    }

    // Passes what came on one side of a pair to the other; false when the pair ended.
    bool pass(Pair &p, bool fromClient)
    {
        char buffer[65536];
        const ssize_t n = ::recv(fromClient ? p.client : p.server, buffer, sizeof buffer, 0);
        if (n <= 0 || !sendAll(fromClient ? p.server : p.client, buffer, n))
            return false;
        if (fromClient && !m_frozen.load()) {
            p.tail += QByteArray(buffer, static_cast<qsizetype>(n));
            if (p.tail.contains(m_marker))
                freeze();
            else
                p.tail = p.tail.right(m_marker.size());
        }
        return true;
    }

    void run()
    {
        while (true) {
            std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
            std::vector<std::pair<std::size_t, bool>> owners; // pair and side of each further entry
            for (std::size_t i = 0; i < m_pairs.size(); ++i) {
                if (!m_pairs[i].passing)
                    continue;
                fds.push_back({m_pairs[i].client, POLLIN, 0});
                owners.emplace_back(i, true);
                fds.push_back({m_pairs[i].server, POLLIN, 0});
                owners.emplace_back(i, false);
            }
            if (::poll(fds.data(), fds.size(), -1) < 0)
                continue;
            if (fds[0].revents != 0)
                return;
            if (fds[1].revents & POLLIN)
                accept();
            std::vector<std::size_t> ended;
            for (std::size_t k = 2; k < fds.size(); ++k) {
                const auto [i, fromClient] = owners[k - 2];
                if (fds[k].revents == 0 || !m_pairs[i].passing)
                    continue;
                if (!pass(m_pairs[i], fromClient))
                    ended.push_back(i);
            }
            std::sort(ended.begin(), ended.end());
            ended.erase(std::unique(ended.begin(), ended.end()), ended.end());
            for (auto it = ended.rbegin(); it != ended.rend(); ++it) {
                ::close(m_pairs[*it].client);
                ::close(m_pairs[*it].server);
                m_pairs.erase(m_pairs.begin() + static_cast<std::ptrdiff_t>(*it));
            }
        }
    }

    const int m_targetPort;
    const QByteArray m_marker;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    int m_port = 0;
    std::vector<Pair> m_pairs; // the proxy's thread only
    std::atomic<bool> m_frozen{false};
    std::atomic<bool> m_passNew{false};
    std::atomic<int> m_held{0};
    mutable std::mutex m_mutex;
    Clock::time_point m_frozenAt;
    std::thread m_thread;
};

} // namespace qvtest
