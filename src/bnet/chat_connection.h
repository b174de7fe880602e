// The one way a chat line reaches the server: the outgoing queue sends through this and reads which
// product the connection logs on as (Diablo II names its users differently).
#pragma once

#include <string_view>

#include "core/products.h"

namespace quarvel {

class ChatConnection {
  public:
    virtual ~ChatConnection() = default;
    // One chat line or slash command; nothing goes out while the bot is not in chat.
    virtual void Send(std::string_view line) = 0;
    // The product of the running (or last) connection attempt.
    [[nodiscard]] virtual const Product& product() const = 0;
};

}  // namespace quarvel
