/*
 * Builds the options dialog from a copy of OptionsFields kept in shown_. Each check box, radio
 * group and line edit is made by addCheck, addButtons or addField, which records the control in
 * checks_, buttons_ or fields_ next to a member pointer into OptionsFields. render() walks those
 * three lists to fill the controls from shown_, and fields() walks them again to read the controls
 * back into a copy of shown_. The BNLS combo box sits outside the lists and is read and written on
 * its own. Save hands the read-back fields to the save callback once and accepts; Cancel rejects
 * without calling it.
 */
#include "ui/options_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/byte_text.h"
#include "ui/dialog_support.h"

namespace quarvel::ui {
namespace {

using F = OptionsFields;

// Plain-text format makes a caption containing markup characters show literally instead of as rich
// text. The default empty tool tip leaves the label without one.
QLabel* plainLabel(const QString& text, QWidget* parent, const QString& toolTip = {}) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setToolTip(toolTip);
    return label;
}

// A caption in front of a field, both carrying the field's tool tip.
QWidget* labelled(const QString& caption, QLineEdit* edit, QWidget* parent, int fieldWidth = 0) {
    // The row has zero margins so a labelled field lines up with the bare controls of the same
    // group box.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* label = plainLabel(caption, row, edit->toolTip());
    label->setBuddy(edit);
    // The edit was built by addField under another parent and is moved into this row. fields_
    // keeps the same pointer, so render() and fields() still reach it.
    edit->setParent(row);
    // A fieldWidth of 0 means the edit takes stretch factor 1 and fills the row. A nonzero width
    // fixes the edit's width and adds a trailing stretch that keeps label and edit at the left.
    if (fieldWidth) edit->setFixedWidth(fieldWidth);
    layout->addWidget(label);
    layout->addWidget(edit, fieldWidth ? 0 : 1);
    if (fieldWidth) layout->addStretch();
    return row;
}

}  // namespace

// shown_ holds the values the dialog opened with and is the base that fields() copies. save_ may
// be empty.
OptionsWindow::OptionsWindow(const OptionsFields& fields, std::function<void(const OptionsFields&)> save,
                             QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      shown_(fields),
      save_(std::move(save)) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Quarvel Options"));
    // Short fields share one width: seven digits in the dialog's font plus 12 pixels, used for the
    // numeric fields and the clan tag.
    const int numberWidth = fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12;

    // First column: logging, the window, the command mode, the last-seen list.
    auto* col1 = new QVBoxLayout;
    auto* logging = new QGroupBox(QStringLiteral("Logging"), this);
    auto* loggingLayout = new QVBoxLayout(logging);
    // A flag group (bool member, null choice): button id 1 means true and id 0 means false. This
    // is the dialog's first radio button, so first_ points at Logging's "Enabled".
    loggingLayout->addWidget(addButtons(logging, QStringLiteral("Logging"),
                                        {{QStringLiteral("Enabled"), 1}, {QStringLiteral("Disabled"), 0}},
                                        &F::Logging, nullptr, false));
    loggingLayout->addWidget(plainLabel(QStringLiteral("Logs are saved as [DATE].txt"), logging));
    col1->addWidget(logging);

    auto* window = new QGroupBox(QStringLiteral("Bot Window"), this);
    auto* windowLayout = new QVBoxLayout(window);
    // ChatWindow is a bool stored through the flag path; its two buttons are stacked vertically.
    windowLayout->addWidget(
        addButtons(window, QStringLiteral("ChatWindow"),
                   {{QStringLiteral("Ops/Chat Mode"), 1,
                     QStringLiteral("Bot displays a chat window, userlist, and allows for chatting")},
                    {QStringLiteral("Ops Only(No Chat)"), 0,
                     QStringLiteral("Disables chatting/userlist GUI - conserves RAM and processor usage")}},
                   &F::ChatWindow, nullptr, true));
    windowLayout->addWidget(labelled(
        QStringLiteral("Flood-Filter Delay:"),
        addField(window, QStringLiteral("FloodFilterDelay"), &F::FloodFilterDelay,
                 QStringLiteral("Milliseconds to filter messages from users that join channel (set to 0 to "
                                "disable)")),
        window, numberWidth));
    col1->addWidget(window);

    auto* commands = new QGroupBox(QStringLiteral("Bot Commands Mode"), this);
    auto* commandsLayout = new QVBoxLayout(commands);
    // CommandMode is an int stored through the choice path with a null flag. The button id is the
    // stored value, so choosing "Limited (Ops+Greets)" writes 1.
    commandsLayout->addWidget(addButtons(
        commands, QStringLiteral("CommandMode"),
        {{QStringLiteral("Full Features"), 2, QStringLiteral("All features of the bot are enabled")},
         {QStringLiteral("Limited (Ops+Greets)"), 1,
          QStringLiteral(
              "All extraneous features are disabled, leaving only ops commands and greets/idles.")},
         {QStringLiteral("Ops Commands Only"), 0,
          QStringLiteral("Disables all commands/features of bot not related to holding ops in a channel")}},
        nullptr, &F::CommandMode, true));
    col1->addWidget(commands);

    auto* seen = new QGroupBox(QStringLiteral("Last Seen List"), this);
    auto* seenLayout = new QVBoxLayout(seen);
    seenLayout->addWidget(plainLabel(QStringLiteral("Keeps track of users in channels."), seen));
    seenLayout->addWidget(addButtons(seen, QStringLiteral("LastSeen"),
                                     {{QStringLiteral("Enabled"), 1}, {QStringLiteral("Disabled"), 0}},
                                     &F::LastSeenEnabled, nullptr, false));
    seenLayout->addWidget(labelled(QStringLiteral("Required access:"),
                                   addField(seen, QStringLiteral("ReqAccess"), &F::ReqAccess,
                                            QStringLiteral("Users must have this access to be tracked")),
                                   seen, numberWidth));
    seenLayout->addWidget(
        labelled(QStringLiteral("Max Users:"),
                 addField(seen, QStringLiteral("MaxUsers"), &F::MaxUsers,
                          QStringLiteral("Limit on the number of most recent users to save")),
                 seen, numberWidth));
    seenLayout->addWidget(addCheck(seen, QStringLiteral("AutoSave"), &F::Autosave,
                                   QStringLiteral("Automatically saves the lastseen, userlist, shitlist, and "
                                                  "safelist at periodic intervals")));
    col1->addWidget(seen);
    col1->addStretch();

    // Second column: the ops switches and the clan settings.
    auto* col2 = new QVBoxLayout;
    auto* ops = new QGroupBox(QStringLiteral("Ops Settings"), this);
    auto* opsLayout = new QVBoxLayout(ops);
    opsLayout->addWidget(addCheck(ops, QStringLiteral("SpamBan"), &F::SpamBan,
                                  QStringLiteral("Ban if users talks 3 times in less than a second")));
    opsLayout->addWidget(
        addCheck(ops, QStringLiteral("FastTalk Ban"), &F::FastTalkBan,
                 QStringLiteral("Bans if users talk as soon as they enter the channel (anti-floodbot)")));
    opsLayout->addWidget(addCheck(ops, QStringLiteral("FastRejoin Ban"), &F::RejoinBan,
                                  QStringLiteral("Bans users who rejoin too quickly (anti-floodbot)")));
    opsLayout->addWidget(
        addCheck(ops, QStringLiteral("MassLoad Ban"), &F::MassLoadBan,
                 QStringLiteral("Bans when too many users enter channel in a short time span")));
    opsLayout->addWidget(addCheck(ops, QStringLiteral("IPBans"), &F::IPBan,
                                  QStringLiteral("Enables/disables IPbans (done by squelching a user)")));
    opsLayout->addWidget(addCheck(ops, QStringLiteral("Ignore Guests"), &F::IgnoreGuests,
                                  QStringLiteral("Ignores any commands from users without access")));
    opsLayout->addWidget(addCheck(ops, QStringLiteral("Bot Ban"), &F::BotBan,
                                  QStringLiteral("Bans based on ping spoofing and UDP plug")));
    opsLayout->addWidget(
        addCheck(ops, QStringLiteral("Smart Ban (Recommended)"), &F::SmartBan,
                 QStringLiteral("If a user is banned, it will remove any bans in the queue for "
                                "them; helps with loads by using more efficient banning")));
    opsLayout->addWidget(plainLabel(QStringLiteral("Repeat Ban"), ops));
    // RepeatBan is a three-way int choice laid out in a row, so addButtons appends a stretch after
    // its buttons.
    opsLayout->addWidget(
        addButtons(ops, QStringLiteral("RepeatBan"),
                   {{QStringLiteral("Off"), 0, QStringLiteral("Repeat Ban off")},
                    {QStringLiteral("Default"), 1, QStringLiteral("Repeat Ban on")},
                    {QStringLiteral("Mimic Ban"), 2, QStringLiteral("Repeat Ban bans on mimic")}},
                   nullptr, &F::RepeatBan, false));
    col2->addWidget(ops);

    auto* clan = new QGroupBox(QStringLiteral("Clan Settings"), this);
    clan->setToolTip(QStringLiteral("Logging Options"));
    auto* clanLayout = new QVBoxLayout(clan);
    // The clan tag field uses the numeric width, which limits how much of the tag is visible but
    // not its length.
    clanLayout->addWidget(
        labelled(QStringLiteral("Auto-Safelist Clan Tag:"),
                 addField(clan, QStringLiteral("AutoSafeTag"), &F::AutoSafeTag,
                          QStringLiteral("Auto-SafeLists WAR3/FT users that join with this clan")),
                 clan, numberWidth));
    auto* levels = new QHBoxLayout;
    levels->addWidget(plainLabel(QStringLiteral("Level:"), clan));
    levels->addWidget(labelled(
        QStringLiteral("Ban:"),
        addField(clan, QStringLiteral("LevelBan"), &F::LevelBan, QStringLiteral("Level Ban(WAR3/FT).")), clan,
        numberWidth));
    levels->addWidget(
        labelled(QStringLiteral("Kick:"),
                 addField(clan, QStringLiteral("LevelKick"), &F::LevelKick,
                          QStringLiteral("Level Kick(WAR3/FT).  Users kicked 3x will be banned")),
                 clan, numberWidth));
    levels->addStretch();
    clanLayout->addLayout(levels);
    // The level message edit sits below its own label instead of inside labelled(), so it spans
    // the group's full width. The label copies the edit's tool tip and gets the edit as its buddy.
    QLineEdit* levelMessage = addField(clan, QStringLiteral("LevelMessage"), &F::LevelMessage,
                                       QStringLiteral("Message to use(instead of default)."));
    QLabel* levelMessageLabel =
        plainLabel(QStringLiteral("Level Ban/Kick Message"), clan, levelMessage->toolTip());
    levelMessageLabel->setBuddy(levelMessage);
    clanLayout->addWidget(levelMessageLabel);
    clanLayout->addWidget(levelMessage);
    clanLayout->addWidget(
        addCheck(clan, QStringLiteral("WC3 Auto-Rank"), &F::AutoClanRank,
                 QStringLiteral("Uses the war3 clan list to automatically add users to bot.")));
    clanLayout->addWidget(
        addCheck(clan, QStringLiteral("Update Userlist on Rank Change"), &F::ClanRankChange,
                 QStringLiteral("If a users WAR3 Clan Rank changes, then the userlist will be updated.")));
    clanLayout->addWidget(
        addCheck(clan, QStringLiteral("Display Clan Messages"), &F::DisClan,
                 QStringLiteral("Displays Clan Messages (i.e. User added to bot, User Logs off)")));
    col2->addWidget(clan);
    col2->addStretch();

    // Third column: the advanced settings and the two display switches.
    auto* col3 = new QVBoxLayout;
    auto* advanced = new QGroupBox(QStringLiteral("Advanced"), this);
    auto* advancedLayout = new QVBoxLayout(advanced);
    advancedLayout->addWidget(
        addCheck(advanced, QStringLiteral("Use Ranks.txt File"), &F::RanksFile,
                 QStringLiteral("Causes Users to be given access/ranks based on rank system in file.")));
    // Color filtering is a group box nested inside "Advanced". FilterColor stores the button id 0,
    // 1 or 2.
    auto* colors = new QGroupBox(QStringLiteral("Color Filtering"), advanced);
    auto* colorsLayout = new QVBoxLayout(colors);
    colorsLayout->addWidget(addButtons(
        colors, QStringLiteral("FilterColor"),
        {{QStringLiteral("Display SC Colors"), 0, QStringLiteral("Converts Color Codes to Colored Text")},
         {QStringLiteral("Filter All Color Codes"), 1,
          QStringLiteral("You dont see the colors or the codes")},
         {QStringLiteral("Ignore Color Codes"), 2,
          QStringLiteral(
              "Disables all color parsing, color codes are displayed but no colors are changed.")}},
        nullptr, &F::FilterColor, true));
    advancedLayout->addWidget(colors);
    advancedLayout->addWidget(addCheck(advanced, QStringLiteral("Get News on Bot Load"), &F::GetNews,
                                       QStringLiteral("Retrieve news on Bot Startup.")));
    advancedLayout->addWidget(addCheck(advanced, QStringLiteral("Enable VBScripting"), &F::VBScripting,
                                       QStringLiteral("Enable the VBScripting System")));
    advancedLayout->addWidget(plainLabel(QStringLiteral("Auto Trigger LoadMode"), advanced));
    auto* load = new QHBoxLayout;
    load->addWidget(labelled(
        QStringLiteral("Disable"),
        addField(advanced, QStringLiteral("LoadLower"), &F::LoadLower,
                 QStringLiteral("Turns off LoadMode when channel count is below this #(0 to disable)")),
        advanced, numberWidth));
    load->addWidget(labelled(
        QStringLiteral("Enable"),
        addField(advanced, QStringLiteral("LoadUpper"), &F::LoadUpper,
                 QStringLiteral("Triggers LoadMode when channel count is above this #(0 to disable)")),
        advanced, numberWidth));
    load->addStretch();
    advancedLayout->addLayout(load);
    QLabel* bnlsLabel = plainLabel(QStringLiteral("BNLS Server:"), advanced);
    // The BNLS box is editable, and NoInsert keeps typed hosts out of its suggestion list. Its
    // text is read and written through its line edit in render() and fields(), not through
    // fields_.
    bnls_ = new QComboBox(advanced);
    bnls_->setObjectName(QStringLiteral("BNLSServer"));
    bnls_->setEditable(true);
    bnls_->setInsertPolicy(QComboBox::NoInsert);
    for (const char* host : kBnlsServerSuggestions) bnls_->addItem(QString::fromLatin1(host));
    bnlsLabel->setBuddy(bnls_);
    advancedLayout->addWidget(bnlsLabel);
    advancedLayout->addWidget(bnls_);
    col3->addWidget(advanced);
    // These two check boxes are parented to the dialog itself, outside any group box, but are
    // registered in checks_ like the rest.
    col3->addWidget(addCheck(this, QStringLiteral("Show Join/Leave Messages"), &F::JoinLeaveMsg,
                             QStringLiteral("Show join/leave messages in your chat window (Ctrl+J)")));
    col3->addWidget(
        addCheck(this, QStringLiteral("Display Milliseconds"), &F::UseMilli,
                 QStringLiteral("Toggle display of milliseconds in the timestamp of your chat window")));
    col3->addStretch();

    // Greets and idles across the bottom.
    auto* messages = new QGridLayout;
    // The bottom grid has rows 0 to 4. The two message rows and the codes label span three
    // columns, and column 2 takes the spare width.
    messages->addWidget(addCheck(this, QStringLiteral("Enable Idles"), &F::IdleOn), 0, 0);
    messages->addWidget(labelled(QStringLiteral("Idle Time (Mins):"),
                                 addField(this, QStringLiteral("IdleTime"), &F::IdleTime), this, numberWidth),
                        0, 1);
    QLineEdit* idleMessage = addField(this, QStringLiteral("IdleMsg"), &F::IdleMsg);
    messages->addWidget(labelled(QStringLiteral("Idle Message:"), idleMessage, this), 1, 0, 1, 3);
    messages->addWidget(addCheck(this, QStringLiteral("Enable Greets"), &F::GreetOn), 2, 0);
    QLineEdit* greetMessage = addField(this, QStringLiteral("GreetMsg"), &F::GreetMsg);
    messages->addWidget(labelled(QStringLiteral("Greet Message:"), greetMessage, this), 3, 0, 1, 3);
    // This label lists the caret codes accepted in the idle and greet messages. Word wrap lets it
    // fold within the dialog's width.
    QLabel* codes = plainLabel(
        QStringLiteral(
            "^B = Bot's Name  ^C =Channel      ^P = Ping           ^G = Product      ^U = Username  "
            "^T = Current Time  ^V = Version"),
        this);
    codes->setObjectName(QStringLiteral("codes"));
    codes->setWordWrap(true);
    messages->addWidget(codes, 4, 0, 1, 3);
    messages->setColumnStretch(2, 1);

    auto* columns = new QHBoxLayout;
    columns->addLayout(col1);
    columns->addLayout(col2);
    columns->addLayout(col3);

    // dialogButtons supplies the two buttons and the row that holds them. The save button's
    // caption is given here.
    const DialogButtons buttons = dialogButtons(*this, QStringLiteral("&Save Settings"));
    saveButton_ = buttons.ok;
    cancelButton_ = buttons.cancel;

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(messages);
    layout->addLayout(buttons.row);
    // A fixed size constraint sets the dialog to its layout's size hint, so the user cannot resize
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(saveButton_, &QPushButton::clicked, this, &OptionsWindow::onSave);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    // render() runs last so that every control is registered in the lists before it fills them.
    render();
}

// The dialog deletes itself on close. The returned pointer must not be used after the window
// closes.
OptionsWindow* OptionsWindow::openOver(QWidget* owner, const OptionsFields& fields,
                                       std::function<void(const OptionsFields&)> save) {
    auto* window = new OptionsWindow(fields, std::move(save), owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->present();
    return window;
}

QCheckBox* OptionsWindow::addCheck(QWidget* parent, const QString& caption, bool OptionsFields::*field,
                                   const QString& toolTip) {
    auto* box = new QCheckBox(caption, parent);
    box->setToolTip(toolTip);
    // The pairing of member pointer and box is what lets render() and fields() move the value in
    // both directions.
    checks_.push_back({field, box});
    return box;
}

// Each button's id is the value it stands for, and its object name is the group name plus that id,
// for example "CommandMode2". Each call passes exactly one of flag or choice; render() checks flag
// first.
QWidget* OptionsWindow::addButtons(QWidget* parent, const QString& name, const std::vector<Option>& options,
                                   bool OptionsFields::*flag, int OptionsFields::*choice, bool vertical) {
    auto* row = new QWidget(parent);
    // The cast gives the conditional a common type, since the two branches create different layout
    // classes.
    QBoxLayout* layout = vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(row)) : new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(row);
    for (const Option& o : options) {
        auto* button = new QRadioButton(o.caption, row);
        button->setObjectName(name + QString::number(o.id));
        button->setToolTip(o.toolTip);
        group->addButton(button, o.id);
        layout->addWidget(button);
        // first_ keeps the first radio button created across the whole dialog, not one per group.
        if (!first_) first_ = button;
    }
    if (!vertical) layout->addStretch();
    buttons_.push_back({flag, choice, group});
    return row;
}

QLineEdit* OptionsWindow::addField(QWidget* parent, const QString& name, std::string OptionsFields::*field,
                                   const QString& toolTip) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setToolTip(toolTip);
    fields_.push_back({field, edit});
    return edit;
}

void OptionsWindow::present() {
    // The first control is an option button: the one of its group that is selected, as Tab would pick.
    QWidget* focus = first_;
    // If the group has no checked button, focus falls back to first_ itself.
    if (auto* button = qobject_cast<QAbstractButton*>(first_); button && button->group())
        if (QAbstractButton* checked = button->group()->checkedButton()) focus = checked;
    presentWindow(*this, parentWidget(), focus);
}

void OptionsWindow::render() {
    // A flag group selects id 1 for true and id 0 for false. A choice group selects the button
    // whose id equals the stored int.
    for (const Check& c : checks_) c.box->setChecked(shown_.*c.field);
    for (const Buttons& b : buttons_)
        checkOnly(*b.group, b.flag ? (shown_.*b.flag ? 1 : 0) : shown_.*b.choice);
    for (const Field& f : fields_) showBytes(*f.edit, shown_.*f.field);
    // Clearing the current index keeps the first suggestion from being selected before the stored
    // server is written into the edit.
    bnls_->setCurrentIndex(-1);
    showBytes(*bnls_->lineEdit(), shown_.BNLSServer);
}

OptionsFields OptionsWindow::fields() const {
    OptionsFields f = shown_;
    for (const Check& c : checks_) f.*c.field = c.box->isChecked();
    for (const Buttons& b : buttons_) {
        const int id = b.group->checkedId();
        if (b.flag)
            f.*b.flag = id == 1;
        else if (id >= 0)
            f.*b.choice = id;  // with no button selected the value stays as it was shown
    }
    for (const Field& field : fields_) f.*field.field = bytesOf(*field.edit);
    f.BNLSServer = bytesOf(*bnls_->lineEdit());
    return f;
}

void OptionsWindow::onSave() {
    // saved_ ensures the save callback runs at most once, even if Save is clicked again before the
    // dialog closes. The callback runs before accept().
    if (saved_) return;
    // Start from a copy of the shown fields so that any member without a control here keeps its
    // value. A flag group stores true only when the button with id 1 is selected, so an empty
    // selection stores false. A choice group with nothing selected keeps the shown value.
    saved_ = true;
    if (save_) save_(fields());
    accept();
}

}  // namespace quarvel::ui
