// The Bot's modules in dependency order, the lifecycle run over them, and the six-minute autosave cycle.
#pragma once

#include <exception>
#include <vector>

#include "core/console.h"
#include "core/module.h"

namespace quarvel {

// What a module's exception does: reported through `LogError` (which counts toward the three-error exit)
// while the others still run, or let through so the bug shows where it is (the sanitizer build's default).
enum class ModuleFaults { Report, Rethrow };
#ifdef QUARVEL_RETHROW_HANDLER_ERRORS
inline constexpr ModuleFaults kDefaultModuleFaults = ModuleFaults::Rethrow;
#else
inline constexpr ModuleFaults kDefaultModuleFaults = ModuleFaults::Report;
#endif

class ModuleList {
  public:
    explicit ModuleList(Console& console, ModuleFaults faults = kDefaultModuleFaults)
        : console_(console), faults_(faults) {}

    // Modules are called in the order they were added; the list does not own them.
    void add(Module& module) { modules_.push_back(&module); }

    void load();
    void save(const SaveMode& mode);
    void everySecond();
    // One step of the autosave cycle, then every module's minute work. Minutes 3, 4 and 5 save users,
    // shitlist with tagbans and safelist; minute 6 the last-seen list, and the cycle starts again.
    void everyMinute(bool autosaveOn);
    void connected();
    void disconnected();
    void stop();

    [[nodiscard]] int autosaveCounter() const { return counter_; }

  private:
    template <typename Step>
    void each(Step step) {
        for (Module* m : modules_) {
            try {
                step(*m);
            } catch (const std::exception& e) {
                reportFailure(e);
            }
        }
    }
    void reportFailure(const std::exception& e);

    Console& console_;
    ModuleFaults faults_;
    std::vector<Module*> modules_;
    int counter_ = 0;
};

}  // namespace quarvel
