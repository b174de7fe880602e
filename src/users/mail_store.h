// Bot mail: short messages users leave for each other, kept in mail.dat. Every operation reads and writes
// the file itself; only the unread count per recipient is held in memory, so the join notice costs no
// file access.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/bot_folder.h"
#include "core/console.h"
#include "core/module.h"
#include "core/ports/clock.h"
#include "users/chat_sightings.h"
#include "users/mail_file.h"

namespace quarvel {

class MailStore final : public Mail, public Module {
  public:
    MailStore(const Clock& clock, Console& console, const BotFolder& folder)
        : clock_(clock), console_(console), folder_(folder) {}

    // Start-up and "&Reload": counts the unread messages of each recipient.
    void load() override;

    // Stores a message to `to`; false, with one orange line, when it was not stored (the mail box is full
    // or the file could not be written), so the sender must not be told it was sent.
    [[nodiscard]] bool SendMail(std::string_view to, std::string_view from, std::string_view message);
    // The same message to every recipient in one write: all are stored, or none (with one orange line).
    [[nodiscard]] bool SendMails(const std::vector<std::string>& recipients, std::string_view from,
                                 std::string_view message);
    [[nodiscard]] int CountUnreadMail(const std::string& lowerName) override;
    // The inbox command's answer, lines separated by CR LF; the unread messages shown are marked read.
    std::string ReadInbox(std::string_view recipient);
    // Drops the recipient's read messages. mail.dat is replaced only by a complete mail2.dat; nullopt, with
    // one orange line, when that could not be done (every message is then still in mail.dat).
    std::optional<std::string> ClearReadMail(std::string_view recipient);

  private:
    void countUnread(std::string_view bytes);
    void reportSaveFailure(std::string_view description, int number);

    const Clock& clock_;
    Console& console_;
    const BotFolder& folder_;
    std::unordered_map<std::string, int> unread_;
};

}  // namespace quarvel
