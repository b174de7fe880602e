// The bot mail commands: mail, inbox, clear, and mail to every user or to the users above an access level.
#pragma once

#include "commands/command_registry.h"
#include "users/mail_store.h"
#include "users/user_database.h"

namespace quarvel {

struct MailCommandDeps {
    const UserDatabase& users;  // the recipients of mailall and accessmail
    MailStore& mail;
};

void registerMailCommands(CommandRegistry& registry, const MailCommandDeps& deps);

}  // namespace quarvel
