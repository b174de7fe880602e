/*
 * Edits the profile list and the selected profile's fields as a view over a Profiles::Window state
 * kept in w_, while the callbacks in ProfileWindowActions decide what each button does. Each step
 * runs one way: readControls copies every control into w_, an action rewrites w_, and render
 * copies w_ back into every control, so run and onSelected always read before acting and render
 * after. A row change in the list is the only control signal fed back into this loop, and render
 * blocks it so its own row changes never start a step. The finished_ flag lets at most one of save
 * and cancel run, once.
 */
#include "ui/profile_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/realm_servers.h"
#include "ui/byte_text.h"
#include "ui/dialog_support.h"

namespace quarvel::ui {
namespace {

// Captions of the product buttons; each caption's index is also its button id in productGroup_,
// which readControls stores as the product.
constexpr const char* kProductCaptions[7] = {
    "Starcraft", "Brood War", "WAR3", "WAR3: FT", "Diablo II", "D2: LoD", "Warcraft II B.net Edition"};

// A field the owner types at most `limit` characters into (0: no limit), showing a longer stored value whole.
void showLimited(QLineEdit& field, const std::string& bytes, size_t limit) {
    // The length is counted in the characters the field holds after conversion from bytes, not in
    // bytes, since setMaxLength limits characters.
    const size_t shown = static_cast<size_t>(fromBytes(bytes).size());
    // A zero limit gives Qt's default maximum length of 32767.
    field.setMaxLength(limit ? static_cast<int>(typingLimit(limit, shown)) : 32767);
    showBytes(field, bytes);
}

// Puts a caption in column 0 and a line edit in column 1 of the given row, makes the caption the
// edit's buddy so its mnemonic focuses the edit, and puts the same tool tip on both.
QLineEdit* addField(QGridLayout& grid, int row, const QString& caption, QWidget* parent,
                    const QString& toolTip = {}) {
    auto* label = new QLabel(caption, parent);
    auto* field = new QLineEdit(parent);
    label->setBuddy(field);
    field->setToolTip(toolTip);
    label->setToolTip(toolTip);
    grid.addWidget(label, row, 0);
    grid.addWidget(field, row, 1);
    return field;
}

}  // namespace

// CustomizeWindowHint with only WindowTitleHint gives a title bar that carries just the title,
// without the buttons Qt would otherwise add.
ProfileWindow::ProfileWindow(ProfileWindowActions actions, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      actions_(std::move(actions)) {
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(QStringLiteral("Quarvel Profiles"));
    // The controls must exist before render fills them.
    buildControls();
    // Without an open action w_ keeps its default state, and render shows that.
    if (actions_.open) w_ = actions_.open();
    render();
}

// The window is deleted when it closes, so the returned pointer is valid only until then.
ProfileWindow* ProfileWindow::openOver(QWidget* owner, ProfileWindowActions actions) {
    auto* window = new ProfileWindow(std::move(actions), owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->present();
    return window;
}

// Every control gets this window as parent, so Qt deletes it with the window; the ones render and
// readControls use are kept in members.
void ProfileWindow::buildControls() {
    auto* top = new QHBoxLayout;

    // Left: the profiles and what is done with them.
    auto* left = new QVBoxLayout;
    auto* listLabel = new QLabel(QStringLiteral("Profiles"), this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("profiles"));
    listLabel->setBuddy(list_);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("name"));
    add_ = new QPushButton(QStringLiteral("Add New Profile"), this);
    remove_ = new QPushButton(QStringLiteral("Remove Profile"), this);
    rename_ = new QPushButton(QStringLiteral("Rename Profile"), this);
    auto* fontLabel = new QLabel(QStringLiteral("Chat Window Font Size"), this);
    fontSize_ = new QLineEdit(this);
    fontSize_->setObjectName(QStringLiteral("fontSize"));
    fontLabel->setBuddy(fontSize_);
    left->addWidget(listLabel);
    left->addWidget(list_, 1);
    left->addWidget(name_);
    left->addWidget(add_);
    left->addWidget(remove_);
    left->addWidget(rename_);
    left->addSpacing(8);
    left->addWidget(fontLabel);
    left->addWidget(fontSize_);
    top->addLayout(left);

    // Right: the profile's own fields.
    auto* right = new QVBoxLayout;
    auto* grid = new QGridLayout;
    username_ = addField(*grid, 0, QStringLiteral("Username:"), this);
    password_ =
        addField(*grid, 1, QStringLiteral("Password:"), this,
                 QStringLiteral("Casing irrelevant; B.net passwords are converted to lowercase before "
                                "being hashed and sent anyway."));
    password_->setEchoMode(QLineEdit::Password);
    password_->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42 }"));
    cdkey_ = addField(*grid, 2, QStringLiteral("CDKey:"), this);
    expkey_ = addField(*grid, 3, QStringLiteral("EXPKey:"), this);
    auto* serverLabel = new QLabel(QStringLiteral("Server:"), this);
    server_ = new QComboBox(this);
    server_->setEditable(true);
    // NoInsert keeps typed server names out of the list; the typed text is read back from the
    // combo's line edit instead.
    server_->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& item : realmServerItems()) {
        // An empty item from realmServerItems becomes a separator rather than a blank entry.
        if (item.empty())
            server_->insertSeparator(server_->count());
        else
            server_->addItem(QString::fromStdString(item));
    }
    serverLabel->setBuddy(server_);
    grid->addWidget(serverLabel, 4, 0);
    grid->addWidget(server_, 4, 1);
    home_ = addField(*grid, 5, QStringLiteral("Home Chan:"), this,
                     QStringLiteral("The channel the bot will join upon logging in."));
    trigger_ = addField(*grid, 6, QStringLiteral("Trigger:"), this);
    for (auto [field, name] : {std::pair{username_, "username"},
                               {password_, "password"},
                               {cdkey_, "cdkey"},
                               {expkey_, "expkey"},
                               {home_, "home"},
                               {trigger_, "trigger"}})
        field->setObjectName(QString::fromLatin1(name));
    server_->setObjectName(QStringLiteral("server"));
    right->addLayout(grid);

    auto* productBox = new QGroupBox(QStringLiteral("Product"), this);
    auto* productGrid = new QGridLayout(productBox);
    productGroup_ = new QButtonGroup(this);
    // The first six buttons fill a two-column grid by index, e.g. i = 5 goes to row 5 / 2 = 2,
    // column 5 % 2 = 1; the seventh spans both columns of row 3.
    for (int i = 0; i < 7; ++i) {
        products_[i] = new QRadioButton(QString::fromLatin1(kProductCaptions[i]), productBox);
        products_[i]->setObjectName(QStringLiteral("product%1").arg(i));
        productGroup_->addButton(products_[i], i);
        if (i < 6)
            productGrid->addWidget(products_[i], i / 2, i % 2);
        else
            productGrid->addWidget(products_[i], 3, 0, 1, 2);
    }
    right->addWidget(productBox);

    auto* switches = new QHBoxLayout;
    auto* plugBox = new QGroupBox(QStringLiteral("0ms Ping?"), this);
    plugBox->setToolTip(QStringLiteral("Spoof ping to 0ms?"));
    auto* plugLayout = new QHBoxLayout(plugBox);
    plugYes_ = new QRadioButton(QStringLiteral("Yes"), plugBox);
    plugYes_->setObjectName(QStringLiteral("plugYes"));
    plugYes_->setToolTip(QStringLiteral("Send ping response before being asked to get 0ms ping."));
    plugNo_ = new QRadioButton(QStringLiteral("No"), plugBox);
    plugNo_->setObjectName(QStringLiteral("plugNo"));
    plugNo_->setToolTip(QStringLiteral("Send ping response normally."));
    // Yes has id 1 and No id 0, the ids render passes to checkOnly for the plugYes and plugNo
    // flags.
    plugGroup_ = new QButtonGroup(this);
    plugGroup_->addButton(plugYes_, 1);
    plugGroup_->addButton(plugNo_, 0);
    plugLayout->addWidget(plugYes_);
    plugLayout->addWidget(plugNo_);
    switches->addWidget(plugBox);
    auto* checks = new QVBoxLayout;
    autoconnect_ = new QCheckBox(QStringLiteral("AutoConnect on Startup"), this);
    autoconnect_->setObjectName(QStringLiteral("autoconnect"));
    usebnls_ = new QCheckBox(QStringLiteral("Use BNLS"), this);
    usebnls_->setObjectName(QStringLiteral("usebnls"));
    usebnls_->setToolTip(
        QStringLiteral("Unchecking uses local hashing; if you don't know what this is, leave it checked."));
    checks->addWidget(autoconnect_);
    checks->addWidget(usebnls_);
    switches->addLayout(checks);
    right->addLayout(switches);
    right->addStretch();
    top->addLayout(right);

    // dialogButtons supplies the Save and Cancel buttons and their row; both are connected below.
    const DialogButtons buttons = dialogButtons(*this, QStringLiteral("&Save"));
    save_ = buttons.ok;
    cancel_ = buttons.cancel;

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons.row);
    // SetFixedSize pins the window to its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Down the left column, down the right one, then the buttons.
    QWidget* order[] = {list_,     name_,        add_,     remove_, rename_, fontSize_, username_,
                        password_, cdkey_,       expkey_,  server_, home_,   trigger_,  products_[0],
                        plugYes_,  autoconnect_, usebnls_, save_,   cancel_};
    // Each call links one widget to the next in the array, e.g. i = 1 links list_ to name_; only
    // the first product button and plugYes_ stand for their groups.
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    // Only a row change in the list drives onSelected; render blocks the list's signals so its own
    // setCurrentRow calls never arrive here.
    connect(list_, &QListWidget::currentRowChanged, this, &ProfileWindow::onSelected);
    // Add and rename go through run, so the action sees the edited controls and the window then
    // shows the state the action leaves.
    connect(add_, &QPushButton::clicked, this, [this] { run(actions_.add); });
    // Remove asks first; the removal itself runs only from the answer's handler.
    connect(remove_, &QPushButton::clicked, this, &ProfileWindow::askRemove);
    connect(rename_, &QPushButton::clicked, this, [this] { run(actions_.rename); });
    connect(save_, &QPushButton::clicked, this, &ProfileWindow::onSave);
    // Cancel goes through the overridden reject, the same path as Escape and closing the window,
    // so the cancel action runs there.
    connect(cancel_, &QPushButton::clicked, this, &ProfileWindow::reject);
}

void ProfileWindow::present() { presentWindow(*this, parentWidget(), list_); }

void ProfileWindow::hideIfVisible() {
    if (isVisible()) hide();
}

// Rebuilds every control from w_; it runs after every action, so the window shows only what the
// state holds.
void ProfileWindow::render() {
    {
        // The window's own selections are not the owner's: only a selection the owner makes saves and loads.
        const QSignalBlocker block(list_);
        list_->clear();
        for (const std::string& item : w_.items) list_->addItem(fromBytes(item));
        // A selection index outside the list shows no current row.
        if (w_.selected >= 0 && w_.selected < list_->count())
            list_->setCurrentRow(w_.selected);
        else
            list_->setCurrentRow(-1);
    }
    showBytes(*name_, w_.nameField);
    const ProfileFields& f = w_.fields;
    // Username, password and trigger get typing limits; the key and home channel fields get none.
    showLimited(*username_, f.username, kUsernameLimit);
    showLimited(*password_, f.password, kPasswordLimit);
    showLimited(*cdkey_, f.cdkey, 0);
    showLimited(*expkey_, f.expkey, 0);
    showLimited(*home_, f.home, 0);
    showLimited(*trigger_, f.trigger, kTriggerLimit);
    // The index is cleared first so the line edit shows the stored server text rather than a
    // listed item.
    server_->setCurrentIndex(-1);
    showBytes(*server_->lineEdit(), f.server);
    checkOnly(*productGroup_, f.product);
    // Yes wins if both flags are set; with neither set, -1 is passed.
    checkOnly(*plugGroup_, f.plugYes ? 1 : (f.plugNo ? 0 : -1));
    autoconnect_->setChecked(f.autoconnect);
    usebnls_->setChecked(f.usebnls);
    showBytes(*fontSize_, f.fontSize);
}

// Copies every control into w_; items and selected are left alone, so only the actions change
// them.
void ProfileWindow::readControls() {
    w_.nameField = bytesOf(*name_);
    ProfileFields& f = w_.fields;
    f.username = bytesOf(*username_);
    f.password = bytesOf(*password_);
    f.cdkey = bytesOf(*cdkey_);
    f.expkey = bytesOf(*expkey_);
    f.home = bytesOf(*home_);
    f.trigger = bytesOf(*trigger_);
    f.server = bytesOf(*server_->lineEdit());
    // checkedId is -1 when no product button is checked, and otherwise the button's index in
    // kProductCaptions.
    f.product = productGroup_->checkedId();
    f.plugYes = plugYes_->isChecked();
    f.plugNo = plugNo_->isChecked();
    f.autoconnect = autoconnect_->isChecked();
    f.usebnls = usebnls_->isChecked();
    f.fontSize = bytesOf(*fontSize_);
}

// A null action still reads and re-renders, so the controls still round-trip through w_.
void ProfileWindow::run(const std::function<void(Profiles::Window&)>& action) {
    readControls();
    if (action) action(w_);
    render();
}

void ProfileWindow::onSelected(int row) {
    // Row -1 comes when the list has no current row, e.g. once it is emptied; there is no profile
    // to select then.
    if (row < 0) return;
    readControls();
    if (actions_.select) actions_.select(w_, row);
    render();
}

void ProfileWindow::askRemove() {
    // With no valid selection there is no profile to name in the question, so no box opens.
    if (w_.selected < 0 || w_.selected >= static_cast<int>(w_.items.size())) return;
    // The name is copied, because w_.items may change while the box is open.
    const std::string name = w_.items[static_cast<size_t>(w_.selected)];
    auto* box = new QMessageBox(
        QMessageBox::NoIcon, QStringLiteral("Quarvel Profile Manager"),
        QStringLiteral("Are you sure you want to delete ") + fromBytes(name) + QStringLiteral("?"),
        QMessageBox::Ok | QMessageBox::Cancel, this);
    box->setObjectName(QStringLiteral("removeQuestion"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Plain text keeps markup in a profile name from being interpreted.
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Cancel);
    connect(box, &QDialog::finished, this, [this, box, name](int) {
        // Only the Ok button counts; closing the box any other way leaves clickedButton different
        // from Ok.
        if (box->clickedButton() != box->button(QMessageBox::Ok)) return;
        // Only the profile the owner was asked about goes, and only while it is still the one shown.
        if (finished_ || w_.selected < 0 || w_.selected >= static_cast<int>(w_.items.size()) ||
            w_.items[static_cast<size_t>(w_.selected)] != name)
            return;
        run(actions_.remove);
    });
    // open shows the box window-modal and returns at once, so the answer arrives later through
    // finished.
    box->open();
}

void ProfileWindow::onSave() {
    // finished_ stops a second save and also keeps a later reject from running cancel after a
    // save.
    if (finished_) return;
    finished_ = true;
    // The controls are read here so the save action gets the latest edits.
    readControls();
    if (actions_.save) actions_.save(w_);
    accept();
}

// Reached from Cancel, Escape and closing the window; the cancel action runs at most once and
// never after a save, while the dialog still closes each time.
void ProfileWindow::reject() {
    if (!finished_) {
        finished_ = true;
        if (actions_.cancel) actions_.cancel();
    }
    QDialog::reject();
}

}  // namespace quarvel::ui
