/*
 * Runs a function in this process when not root; as root it forks a child that drops to "nobody"
 * and sends the function's text back through a pipe, which the parent reads until end of file
 * before reaping the child.
 */
#include "WithoutPrivileges.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

QString RunWithoutPrivileges(const std::function<QString()>& run) {
    if (::geteuid() != 0)
        return run();
    int channel[2];
    if (::pipe(channel) != 0)
        return QStringLiteral("(no pipe)");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        QByteArray answer = kNoUnprivilegedUser;
        // Groups are dropped before the group and user, since after setuid the child could no
        // longer change them; any failure sends the fixed marker instead.
        if (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0)
            answer = run().toUtf8();
        ssize_t written = 0;
        while (written < answer.size()) {
            const ssize_t n =
                ::write(channel[1], answer.constData() + written, size_t(answer.size() - written));
            if (n <= 0)
                break;
            written += n;
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray answer;
    char buffer[4096];
    ssize_t n = 0;
    // The parent closed its own write end first, so this loop ends once the child exits; if fork
    // failed it ends at once with nothing read.
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0)
        answer.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child < 0 ? QStringLiteral("(no child)") : QString::fromUtf8(answer);
}
