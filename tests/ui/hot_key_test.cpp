/*
 * Checks the mapping from virtual-key codes to X11 key symbols, and that the hot-key probe reports
 * no key held. The data slot pairs each code with the symbol it should give, and codes the mapping
 * does not cover must give zero.
 */
#include "ui/hot_key.h"

#include <X11/keysym.h>

#include <QTest>

using quarvel::ui::HotKeyProbe;
using quarvel::ui::keySymForVirtualKey;

class HotKeyTest : public QObject {
    Q_OBJECT

  private slots:
    void virtualKeysMapToTheUnshiftedKey_data() {
        QTest::addColumn<int>("virtualKey");
        QTest::addColumn<qulonglong>("keySym");
        QTest::newRow("digit 0 (the default)") << 48 << qulonglong(XK_0);
        QTest::newRow("digit 7") << 55 << qulonglong(XK_7);
        // The codes for letters are the upper-case character values, yet each row expects the
        // lower-case symbol, because the mapping gives the unshifted key.
        QTest::newRow("letter A") << 65 << qulonglong(XK_a);
        QTest::newRow("letter H") << 72 << qulonglong(XK_h);
        QTest::newRow("letter Z") << 90 << qulonglong(XK_z);
        QTest::newRow("numpad 0") << 0x60 << qulonglong(XK_KP_0);
        QTest::newRow("F1") << 0x70 << qulonglong(XK_F1);
        QTest::newRow("F24") << 0x87 << qulonglong(XK_F24);
        QTest::newRow("space") << 0x20 << qulonglong(XK_space);
        QTest::newRow("minus key") << 0xBD << qulonglong(XK_minus);
        QTest::newRow("quote key") << 0xDE << qulonglong(XK_apostrophe);
        // The last three rows cover codes with no mapping: zero, a key the mapping leaves out, and
        // 255, the top of the uint8_t range.
        QTest::newRow("no key: 0") << 0 << qulonglong(0);
        QTest::newRow("no key: Windows key") << 0x5B << qulonglong(0);
        QTest::newRow("no key: 255") << 255 << qulonglong(0);
    }
    void virtualKeysMapToTheUnshiftedKey() {
        QFETCH(int, virtualKey);
        QFETCH(qulonglong, keySym);
        // The code is narrowed to uint8_t as the function takes it, and the result is widened to
        // qulonglong to match the column type.
        QCOMPARE(qulonglong(keySymForVirtualKey(static_cast<uint8_t>(virtualKey))), keySym);
    }

    // Without an X server (the offscreen test run) the probe answers false; with one, nobody holds the keys.
    void probeIsQuietWhenNothingIsHeld() {
        const HotKeyProbe probe;
        // hotKeyDown must be false for each code, whether or not a display is present.
        for (int key : {48, 65, 0x70, 0, 255}) QVERIFY(!probe.hotKeyDown(static_cast<uint8_t>(key)));
        // The probe is required to report itself unavailable only when DISPLAY is empty; with a
        // display either answer passes.
        if (qEnvironmentVariableIsEmpty("DISPLAY")) QVERIFY(!probe.available());
    }
};

QTEST_GUILESS_MAIN(HotKeyTest)
#include "hot_key_test.moc"
