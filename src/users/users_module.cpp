#include "users/users_module.h"

namespace quarvel {

void UsersModule::load() { database_.LoadUsers(); }

void UsersModule::save(const SaveMode& mode) {
    if (!mode.covers(StoredFile::Users)) return;
    // Only the owner's own save may replace a file that was not read whole.
    if (mode.kind != SaveKind::Explicit && !database_.mayRewriteUnasked()) return;
    database_.SaveUsers(mode.quiet());
}

}  // namespace quarvel
