/*
 * Carries out scInet for scripts. OpenURL checks the address and the number of downloads under
 * way, keeps a slot in running_ and starts the download through Http. When the download ends, its
 * completion frees the slot and hands the text and a success flag to the named procedure.
 * StillExecuting reports whether any slot is left, and Cancel empties the list.
 */
#include "scripting/script_inet.h"

#include "core/text.h"
#include "scripting/script_values.h"

namespace quarvel {

std::vector<ScriptObject::Member> ScriptInet::members() const {
    return {{"OpenURL", MemberKind::Method},
            {"Cancel", MemberKind::Method},
            {"StillExecuting", MemberKind::ReadOnlyProperty}};
}

ScriptValue ScriptInet::call(std::string_view method, const std::vector<ScriptValue>& args) {
    if (method == "Cancel") {
        cancelAll();
        return {};
    }
    if (method != "OpenURL") throw ScriptFailure{438, "Object doesn't support this property or method"};
    const std::string url = toText(argAt(args, 0));
    const std::string procedure = toText(argAt(args, 1));
    const std::string lower = toLower(url);
    if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) return ScriptValue::of(false);
    if (running_.size() >= kMaxRunning) return ScriptValue::of(false);

    running_.emplace_back();
    // A std::list iterator stays valid while other downloads are added or erased, so the
    // completion can erase exactly its own slot.
    const auto slot = std::prev(running_.end());
    // The module is read at the call, so the text goes to the module that started the download
    // even if another module is current when it ends.
    const std::string module = currentModule_();
    *slot = http_.get(url, kTimeoutMs, kMaxBytes, [this, slot, module, procedure](HttpResult r) {
        slot->release();
        running_.erase(slot);
        // A body over kMaxBytes counts as a failure and arrives as empty text with False.
        const bool ok = r.ok && r.body.size() <= kMaxBytes;
        if (procedure.empty()) return;
        deliver_(module, procedure,
                 {ScriptValue::of(ok ? std::move(r.body) : std::string()), ScriptValue::of(ok)});
    });
    return ScriptValue::of(true);
}

ScriptValue ScriptInet::get(std::string_view property) const {
    if (property == "StillExecuting") return ScriptValue::of(!running_.empty());
    return {};
}

}  // namespace quarvel
