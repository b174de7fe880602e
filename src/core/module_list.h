// The Bot's modules in dependency order, the lifecycle run over them, and the six-minute autosave cycle.
#pragma once

#include <exception>
#include <vector>

#include "core/console.h"
#include "core/module.h"

namespace quarvel {

class ModuleList {
  public:
    // A module that throws is reported through `LogError` (which counts toward the three-error exit) and
    // the others still run; a sanitizer build lets the exception through so the bug shows where it is.
    explicit ModuleList(Console& console) : console_(console) {}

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
    std::vector<Module*> modules_;
    int counter_ = 0;
};

}  // namespace quarvel
