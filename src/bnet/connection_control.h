// What the logon and the BNLS exchange may ask of the connection manager.
#pragma once

namespace quarvel {

class ConnectionControl {
  public:
    virtual ~ConnectionControl() = default;
    // Closes both sockets and resets the logon state; the session ends.
    virtual void Disconnect() = 0;
    // Opens the chat connection once BNLS is ready; ignored while the chat socket is open or connecting.
    virtual void startBNCSIfIdle() = 0;
    virtual void closeBnls() = 0;
    // Closes the chat socket and resets the logon state; the session ends.
    virtual void closeBnet() = 0;
    // Stops the reconnect timer: a refusal that retrying cannot fix.
    virtual void disableReconnect() = 0;
    // The ten-minute wait after "CD-key in use".
    virtual void KeyInUse() = 0;
    // Marks the connection as possibly IP-banned (the flood-disconnect packet).
    virtual void setIpBanned() = 0;
    // A logon passed: the reconnect watchdog takes over again.
    virtual void logonPassed() = 0;
    // A logon step went out (true) or the server answered one (false); a step left unanswered for too
    // long ends the attempt.
    virtual void awaitLogonAnswer(bool waiting) = 0;
};

}  // namespace quarvel
