// The user list at the right of the main window, as a model: one line per user with an icon and a tool
// tip, operators on top, and the heading "channel  [count]". A widget renders it through RosterViewSink.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

struct ChatState;

struct RosterLine {
    std::string text;  // the user's name
    int icon = 0;      // 1 to kRosterIconCount
    std::string toolTip;
    bool operator==(const RosterLine&) const = default;
};

inline constexpr int kRosterIconCount = 65;

// Where the view's changes are rendered. Rows are numbered from 0; texts are chat bytes.
class RosterViewSink {
  public:
    virtual ~RosterViewSink() = default;
    virtual void insert(size_t row, std::string_view text, int icon, std::string_view toolTip) = 0;
    virtual void remove(size_t row) = 0;
    virtual void clear() = 0;
    virtual void setHeading(std::string_view text) = 0;
    // Whether the list is shown (not the clan list, not the ops-only window); the count in the heading
    // follows the list only then.
    [[nodiscard]] virtual bool listShown() const = 0;
};

// The picture for a user: special names first, then squelch and operator flags, then the product (with
// the Warcraft III tier and race letter).
[[nodiscard]] int rosterIcon(std::string_view username, uint32_t flags, std::string_view product,
                             std::string_view tier, std::string_view race);
// "(" ping "ms) [" product "] " then, for Warcraft III users in a clan, "Clan: " clan " ", then the message.
[[nodiscard]] std::string rosterToolTip(int32_t ping, std::string_view product, std::string_view clan,
                                        std::string_view message);

class RosterView {
  public:
    RosterView(const ChatState& chat, RosterViewSink& sink) : chat_(chat), sink_(sink) {}

    // Adds a line unless one with the same name is there already.
    void ChannelAdd(std::string_view Username, uint32_t Flags, std::string_view Product,
                    std::string_view Message, int32_t Ping, std::string_view tier, std::string_view race,
                    std::string_view Clan);
    void ChannelDel(std::string_view Username);
    // Empties the view; the heading stays until someone sets it.
    void clear();
    // A heading other than the count: the channel name on joining, the program name when disconnected.
    void setHeading(std::string_view text);
    // CurrentChannel + "  [" + ViewCount + "]".
    [[nodiscard]] std::string countHeading() const;

    [[nodiscard]] int16_t ViewCount() const;
    [[nodiscard]] const std::vector<RosterLine>& lines() const { return lines_; }

  private:
    void showCount();

    const ChatState& chat_;
    RosterViewSink& sink_;
    std::vector<RosterLine> lines_;
};

}  // namespace quarvel
