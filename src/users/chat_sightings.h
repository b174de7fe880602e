// What the chat event handlers ask of the last-seen list and the mail box. They live with the users so that
// the channel, which calls them, and the users, which answer them, share one definition.
#pragma once

#include <string>

namespace quarvel {

class LastSeen {
  public:
    virtual ~LastSeen() = default;
    virtual void TouchLastSeen(const std::string& name) = 0;
};

class Mail {
  public:
    virtual ~Mail() = default;
    [[nodiscard]] virtual int CountUnreadMail(const std::string& lowerName) = 0;
};

}  // namespace quarvel
