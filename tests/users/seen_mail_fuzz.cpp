// libFuzzer target: arbitrary lastseen.txt and mail.dat contents (the first byte picks which). Reading never
// fails hard or reads past the bytes; whatever lastseen.txt gives is written back and reads again the same,
// and every mail record read encodes back to the same fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "users/last_seen.h"
#include "users/mail_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quarvel;
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        const std::vector<LastSeenEntry> read = readLastSeenFile(bytes);
        for (const LastSeenEntry& e : read) (void)lastSeenAge(e.Seen);
        if (readLastSeenFile(writeLastSeenFile(read)) != read) std::abort();
        return 0;
    }
    const size_t count = mailCount(bytes);
    if ((count + 1) * kMailRecordSize > bytes.size() && count > 0) std::abort();
    for (size_t i = 0; i < count; ++i) {
        const MailRecord r = decodeMailRecord(mailRecordBytes(bytes, i));
        MailRecord again = decodeMailRecord(encodeMailRecord(r.To, r.From, r.Time, r.Message));
        again.read = r.read;
        if (!(again == r)) std::abort();
    }
    return 0;
}
