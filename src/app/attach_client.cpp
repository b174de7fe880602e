/*
 * Connects to the control socket in a bot folder, copies what the bot writes to standard output,
 * with colour sequences removed unless colour is asked for, and sends what is read from standard
 * input to the bot. Output is released only up to the last newline received, and a partial line
 * waits in a buffer. The Qt event loop drives both directions until the bot closes the socket or
 * input ends, and either one ends the loop.
 */
#include "app/attach_client.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <cerrno>
#include <ostream>

#include "app/control_server.h"

namespace quarvel {
namespace {

// Keeps writing until all the text is out, retrying after a signal interrupt; any other error or a
// zero-byte write drops the rest.
void writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<size_t>(n));
    }
}

}  // namespace

std::string withoutColours(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Drops everything from ESC [ to the next m, so "\x1b[32mhi\x1b[0m" gives hi; an ESC [
        // with no m after it ends the text there.
        if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
            const size_t end = text.find('m', i + 2);
            if (end == std::string_view::npos) break;
            i = end;
            continue;
        }
        out += text[i];
    }
    return out;
}

int runAttached(const std::filesystem::path& folder, bool colour, std::ostream& errors) {
    const std::filesystem::path path = folder / ControlServer::kSocketName;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path.string()));
    if (!socket.waitForConnected(3000)) {
        errors << "quarvel: no bot answers in " << folder.string() << " (" << path.string() << ": "
               << socket.errorString().toStdString() << ")" << std::endl;
        return 1;
    }
    int status = 0;
    // Colour sequences never span two reads: the bot writes whole lines, and a sequence cut at the end of
    // a read is held back here until the rest comes.
    QByteArray held;
    QObject::connect(&socket, &QLocalSocket::readyRead, [&] {
        held += socket.readAll();
        // cut is one past the last newline, or 0 when the buffer holds none yet, and then nothing
        // is written.
        qsizetype cut = held.lastIndexOf('\n') + 1;
        if (cut == 0) return;
        const std::string_view text(held.constData(), static_cast<size_t>(cut));
        writeAll(STDOUT_FILENO, colour ? std::string(text) : withoutColours(text));
        held.remove(0, cut);
    });
    QObject::connect(&socket, &QLocalSocket::disconnected, [&] {
        // Bytes that never got a newline are still written before leaving.
        if (!held.isEmpty())
            writeAll(STDOUT_FILENO, colour ? held.toStdString() : withoutColours(held.toStdString()));
        errors << "quarvel: the bot closed the connection." << std::endl;
        QCoreApplication::exit(status);
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char chunk[4096];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        // EINTR and EAGAIN mean no data this time; the notifier fires again.
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
        if (n <= 0) {
            // Ctrl+D or a closed terminal: detach; the bot runs on.
            input.setEnabled(false);
            // Dropping every connection of the socket keeps the disconnected handler from
            // reporting a closed bot during a detach; pending typed bytes get up to 2 s to go out.
            socket.disconnect();
            if (socket.bytesToWrite() > 0) socket.waitForBytesWritten(2000);
            socket.disconnectFromServer();
            QCoreApplication::exit(0);
            return;
        }
        socket.write(chunk, n);
    });
    return QCoreApplication::exec();
}

}  // namespace quarvel
