// qvservicesim [--interval SECONDS] [--steps N] [--password-file FILE] CONNINFO
//
// Plays the page generator's services in the reference database: calls qv_service_step() on a
// connection of its own every SECONDS seconds (default 5, fractions allowed), N times (default 0:
// until it is stopped). CONNINFO is a libpq connection string or URI of an administrator; the password
// comes from FILE (its first line), else from libpq's own sources (PGPASSWORD, ~/.pgpass), never from
// the command line. Each step prints its number; a failure is printed to standard error and ends the
// program with status 1; wrong usage ends it with status 64.

#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

int usage()
{
    std::fputs("usage: qvservicesim [--interval SECONDS] [--steps N] [--password-file FILE] CONNINFO\n", stderr);
    return 64;
}

bool parseNumber(const char *text, double &value)
{
    char *end = nullptr;
    value = std::strtod(text, &end);
    return end && *end == '\0' && end != text && value >= 0;
}

} // namespace

int main(int argc, char **argv)
{
    double interval = 5;
    double steps = 0;
    std::string passwordFile;
    std::string conninfo;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if ((!std::strcmp(a, "--interval") || !std::strcmp(a, "--steps") || !std::strcmp(a, "--password-file")) &&
            i + 1 < argc) {
            const char *v = argv[++i];
            if (!std::strcmp(a, "--password-file"))
                passwordFile = v;
            else if (!parseNumber(v, !std::strcmp(a, "--interval") ? interval : steps))
                return usage();
        } else if (a[0] == '-' || !conninfo.empty()) {
            return usage();
        } else {
            conninfo = a;
        }
    }
    if (conninfo.empty())
        return usage();

    std::string password;
    if (!passwordFile.empty()) {
        std::ifstream in(passwordFile);
        if (!in || !std::getline(in, password)) {
            std::fprintf(stderr, "qvservicesim: cannot read the password file %s\n", passwordFile.c_str());
            return 1;
        }
        while (!password.empty() && (password.back() == '\r' || password.back() == ' '))
            password.pop_back();
    }
    const char *keys[4] = {"dbname", "application_name", nullptr, nullptr};
    const char *values[4] = {conninfo.c_str(), "qvservicesim", nullptr, nullptr};
    if (!password.empty()) {
        keys[2] = "password";
        values[2] = password.c_str();
    }
    PGconn *conn = PQconnectdbParams(keys, values, 1);
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "qvservicesim: %s", PQerrorMessage(conn));
        PQfinish(conn);
        return 1;
    }

    const auto pause = std::chrono::milliseconds(static_cast<long long>(interval * 1000));
    for (long long n = 0; steps == 0 || n < static_cast<long long>(steps); ++n) {
        if (n > 0)
            std::this_thread::sleep_for(pause);
        PGresult *r = PQexec(conn, "select qv_service_step()");
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "qvservicesim: %s", PQerrorMessage(conn));
            PQclear(r);
            PQfinish(conn);
            return 1;
        }
        std::printf("step %s\n", PQgetvalue(r, 0, 0));
        std::fflush(stdout);
        PQclear(r);
    }
    PQfinish(conn);
    return 0;
}
