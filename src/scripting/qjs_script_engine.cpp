#include "scripting/qjs_script_engine.h"

#include <QJSEngine>
#include <QJSValue>
#include <QJSValueIterator>
#include <QObject>
#include <QStringList>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/text.h"

namespace quarvel {

// --- conversions of the bot's 8-bit text ---

namespace {

// Scripts see the bot's text one character per byte, so whatever they hand back (a name from an event, a
// line of a UTF-8 script file) comes back as the very same bytes.
QString toQString(std::string_view bytes) { return QString::fromStdString(cp1252ToUtf8(bytes)); }

std::string fromQString(const QString& s) { return utf8ToCp1252(s.toUtf8().toStdString()); }

// Module code runs inside a function, so its names stay its own; the function hands back a resolver that
// finds the module's procedures by name. What the module only sees through the global scope (global.txt's
// procedures, the objects' members) is not the module's own: global.txt's event procedures are never
// raised. The prefix shares line 1 so line numbers stay those of the file.
constexpr char kModulePrefix[] = "(function (__quarvelGlobal) {";
// For a name (a checked identifier) the resolver makes a getter, compiled once inside the module, that
// answers the procedure the name stands for at the moment of each call.
constexpr char kModuleSuffix[] =
    "\n;return function (__quarvelName) { try { return eval(\"(function () { var p = typeof \" + "
    "__quarvelName + \" === 'function' ? \" + __quarvelName + \" : undefined; return p !== "
    "__quarvelGlobal[\" + JSON.stringify(__quarvelName) + \"] ? p : undefined; })\"); "
    "} catch (e) { return undefined; } };\n})";

// Builds a script-side object whose members call back into the bridge. The bridge itself stays inside
// this closure: scripts never hold it.
constexpr char kObjectFactory[] = R"((function (bridge, id, target, methods, props, readOnly) {
    methods.forEach(function (m) {
        Object.defineProperty(target, m, { configurable: true, enumerable: true, writable: true,
            value: function () { return bridge.call(id, m, Array.prototype.slice.call(arguments)); } });
    });
    props.forEach(function (p) {
        Object.defineProperty(target, p, { configurable: true, enumerable: true,
            get: function () { return bridge.get(id, p); },
            set: function (v) { bridge.set(id, p, v); } });
    });
    readOnly.forEach(function (p) {
        Object.defineProperty(target, p, { configurable: true, enumerable: true,
            get: function () { return bridge.get(id, p); } });
    });
    return target;
}))";

constexpr int kMaxValueDepth = 8;
constexpr uint32_t kMaxListLength = 100000;
constexpr size_t kMaxValues = 100000;  // in one converted value, nested ones counted

bool isIdentifier(std::string_view name) {
    if (name.empty()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0)) return false;
    }
    return true;
}

std::vector<std::string> splitLines(std::string_view code) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = code.find('\n', start);
        std::string line(code.substr(start, end == std::string_view::npos ? end : end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string_view::npos) return lines;
        start = end + 1;
    }
}

int classicNumber(QJSValue::ErrorType type) {
    switch (type) {
        case QJSValue::SyntaxError:
            return 1002;  // "Syntax error"
        case QJSValue::ReferenceError:
            return 500;  // "Variable is undefined"
        case QJSValue::TypeError:
            return 13;  // "Type mismatch"
        default:
            return 5;  // "Invalid procedure call or argument"
    }
}

}  // namespace

// --- the watchdog ---

class QjsWatchdog {
  public:
    QjsWatchdog() : thread_([this] { watch(); }) {}
    ~QjsWatchdog() {
        {
            std::lock_guard lock(m_);
            quit_ = true;
        }
        cv_.notify_one();
        thread_.join();
    }

    // Quick calls in a row wake the thread at most once per time limit: it sleeps until the earliest
    // deadline it knows and, woken, looks at the latest one.
    void arm(QJSEngine* engine, std::chrono::milliseconds limit) {
        bool wake = false;
        {
            std::lock_guard lock(m_);
            engine_ = engine;
            deadline_ = std::chrono::steady_clock::now() + limit;
            armed_ = true;
            wake = !timed_;
        }
        if (wake) cv_.notify_one();
    }
    // After this returns the watchdog no longer touches the engine.
    void disarm() {
        std::lock_guard lock(m_);
        armed_ = false;
        engine_ = nullptr;
    }

  private:
    void watch() {
        std::unique_lock lock(m_);
        while (!quit_) {
            if (!armed_) {
                cv_.wait(lock);
                continue;
            }
            timed_ = true;
            cv_.wait_until(lock, deadline_);
            timed_ = false;
            if (armed_ && std::chrono::steady_clock::now() >= deadline_) {
                engine_->setInterrupted(true);  // made for being called from another thread
                armed_ = false;
            }
        }
    }

    std::mutex m_;
    std::condition_variable cv_;
    bool quit_ = false;
    bool armed_ = false;
    bool timed_ = false;  // the thread sleeps until deadline_ (or a later look at it)
    QJSEngine* engine_ = nullptr;
    std::chrono::steady_clock::time_point deadline_;
    std::thread thread_;
};

// --- the bridge the script-side objects call ---

class QjsObjectBridge : public QObject {
    Q_OBJECT
  public:
    explicit QjsObjectBridge(QjsScriptEngine& engine) : engine_(engine) {}

    Q_INVOKABLE QJSValue call(int id, const QString& member, const QJSValue& args) {
        return guarded(id, [&](ScriptObject& o) {
            // All arguments share one conversion, so together they stay within its bounds.
            ScriptValue values = engine_.fromJs(args);
            return engine_.toJs(o.call(member.toStdString(), values.list));
        });
    }
    Q_INVOKABLE QJSValue get(int id, const QString& member) {
        return guarded(id, [&](ScriptObject& o) { return engine_.toJs(o.get(member.toStdString())); });
    }
    Q_INVOKABLE void set(int id, const QString& member, const QJSValue& value) {
        (void)guarded(id, [&](ScriptObject& o) {
            o.set(member.toStdString(), engine_.fromJs(value));
            return QJSValue();
        });
    }

  private:
    // A member's failure becomes an error of the calling script, carrying its classic number.
    template <typename Work>
    QJSValue guarded(int id, Work work) {
        ScriptObject* o = engine_.object(id);
        // Code the engine runs on its own, outside any event or load, gets nowhere: no time limit or error
        // report covers it, and a reload under it would pull the engine away.
        if (!o || !engine_.running()) return QJSValue();
        try {
            return work(*o);
        } catch (const ScriptFailure& f) {
            raise(f.number, f.description);
        } catch (const std::exception& e) {
            raise(5, e.what());
        }
        return QJSValue();
    }
    void raise(int number, const std::string& description) {
        QJSValue error = engine_.js().newErrorObject(QJSValue::GenericError, toQString(description));
        error.setProperty("number", number);
        engine_.js().throwError(error);
    }

    QjsScriptEngine& engine_;
};

// --- the engine ---

struct QjsScriptEngine::Module {
    std::vector<std::string> lines;
    QJSValue resolver;                                  // undefined when the code did not load
    std::unordered_map<std::string, QJSValue> getters;  // by procedure name
};

class QjsScriptEngine::Entry {
  public:
    explicit Entry(QjsScriptEngine& e) : e_(e) {
        if (e_.depth_++ == 0) e_.watchdog_->arm(e_.js_.get(), e_.timeLimit_);
    }
    ~Entry() {
        if (--e_.depth_ == 0) {
            e_.watchdog_->disarm();
            e_.js_->setInterrupted(false);
        }
    }

  private:
    QjsScriptEngine& e_;
};

QjsScriptEngine::QjsScriptEngine(std::chrono::milliseconds timeLimit)
    : timeLimit_(timeLimit),
      watchdog_(std::make_unique<QjsWatchdog>()),
      bridge_(std::make_unique<QjsObjectBridge>(*this)) {
    reset();
}

QjsScriptEngine::~QjsScriptEngine() {
    modules_.clear();
    js_.reset();
}

void QjsScriptEngine::reset() {
    modules_.clear();
    objects_.clear();
    // Nothing of the old scripts' state survives. The next engine is made when script code or an object
    // first needs it, so a bot that runs no scripts never carries one.
    js_.reset();
    error_ = {};
}

void QjsScriptEngine::ensureEngine() {
    if (js_) return;
    // Only the language's standard library is there; no extension is installed.
    js_ = std::make_unique<QJSEngine>();
    // Promise reactions run later from the event loop, outside every event and its time limit.
    js_->globalObject().deleteProperty(QStringLiteral("Promise"));
}

ScriptObject* QjsScriptEngine::object(int id) const {
    return id >= 0 && static_cast<size_t>(id) < objects_.size() ? objects_[static_cast<size_t>(id)] : nullptr;
}

void QjsScriptEngine::addObject(std::string_view name, ScriptObject& object, bool membersGlobal) {
    ensureEngine();
    const int id = static_cast<int>(objects_.size());
    objects_.push_back(&object);
    QJSValue methods = js_->newArray(), props = js_->newArray(), readOnly = js_->newArray();
    QJSValue globalMethods = js_->newArray();
    uint32_t nm = 0, np = 0, nr = 0, ng = 0;
    for (const ScriptObject::Member& m : object.members()) {
        const QString n = QString::fromStdString(m.name);
        switch (m.kind) {
            case ScriptObject::MemberKind::Method:
                methods.setProperty(nm++, n);
                // The language's own eval stays: it is what the member does, and modules need it.
                if (m.name != "eval") globalMethods.setProperty(ng++, n);
                break;
            case ScriptObject::MemberKind::Property:
                props.setProperty(np++, n);
                break;
            case ScriptObject::MemberKind::ReadOnlyProperty:
                readOnly.setProperty(nr++, n);
                break;
        }
    }
    QJSValue factory = js_->evaluate(kObjectFactory);
    QJSValue bridge = js_->newQObject(bridge_.get());
    QJSEngine::setObjectOwnership(bridge_.get(), QJSEngine::CppOwnership);
    QJSValue target = factory.call({bridge, id, js_->newObject(), methods, props, readOnly});
    js_->globalObject().setProperty(toQString(name), target);
    if (membersGlobal) factory.call({bridge, id, js_->globalObject(), globalMethods, props, readOnly});
}

bool QjsScriptEngine::addCode(std::string_view module, std::string_view code) {
    ensureEngine();
    Entry entry(*this);
    const QString file = toQString(module);
    QStringList trace;
    if (module == kGlobalModule) {
        auto& global = modules_[std::string(module)];
        if (!global) global = std::make_unique<Module>();
        const std::vector<std::string> lines = splitLines(code);
        const QJSValue r = js_->evaluate(toQString(code), file, 1, &trace);
        if (!r.isError() && !js_->isInterrupted()) return true;
        Module m{lines, {}, {}};
        setError(r, &m, trace.isEmpty() ? std::string() : trace.front().toStdString());
        return false;
    }
    auto m = std::make_unique<Module>();
    m->lines = splitLines(code);
    Module& mod = *m;
    modules_[std::string(module)] = std::move(m);
    const QString wrapped =
        QString::fromLatin1(kModulePrefix) + toQString(code) + QString::fromLatin1(kModuleSuffix);
    const QJSValue function = js_->evaluate(wrapped, file, 1, &trace);
    if (function.isError() || !function.isCallable()) {
        setError(function, &mod, trace.isEmpty() ? std::string() : trace.front().toStdString());
        return false;
    }
    const QJSValue resolver = function.call({js_->globalObject()});
    if (resolver.isError() || !resolver.isCallable()) {
        setError(resolver, &mod, {});
        return false;
    }
    mod.resolver = resolver;
    return true;
}

std::optional<ScriptValue> QjsScriptEngine::run(std::string_view module, std::string_view procedure,
                                                const std::vector<ScriptValue>& args) {
    const auto found = modules_.find(std::string(module));
    const bool global = module == kGlobalModule;
    if (found == modules_.end() || (!global && !found->second->resolver.isCallable()) ||
        !isIdentifier(procedure)) {
        noSuchProcedure(procedure);
        return std::nullopt;
    }
    Module& mod = *found->second;
    Entry entry(*this);
    // Looked up at every call: a module may drop or replace its procedures as it runs.
    const QString name = QString::fromStdString(std::string(procedure));
    QJSValue function;
    if (global) {
        function = js_->globalObject().property(name);
    } else {
        auto [getter, fresh] = mod.getters.try_emplace(std::string(procedure));
        if (fresh) getter->second = mod.resolver.call({name});
        if (getter->second.isCallable()) function = getter->second.call();
    }
    if (!function.isCallable()) {
        noSuchProcedure(procedure);
        return std::nullopt;
    }
    QJSValueList jsArgs;
    for (const ScriptValue& a : args) jsArgs.append(toJs(a));
    const QJSValue result = function.call(jsArgs);
    if (result.isError() || js_->isInterrupted()) {
        setError(result, &mod, {});
        return std::nullopt;
    }
    return fromJs(result);
}

std::optional<ScriptValue> QjsScriptEngine::evaluate(std::string_view expression) {
    ensureEngine();
    Entry entry(*this);
    QStringList trace;
    const QJSValue result = js_->evaluate(toQString(expression), QStringLiteral("eval"), 1, &trace);
    if (result.isError() || js_->isInterrupted()) {
        setError(result, nullptr, trace.isEmpty() ? std::string() : trace.front().toStdString());
        return std::nullopt;
    }
    return fromJs(result);
}

void QjsScriptEngine::noSuchProcedure(std::string_view procedure) {
    error_ = {ScriptError::kNoSuchProcedure,
              "Object doesn't support this property or method: '" + std::string(procedure) + "'",
              0,
              0,
              {}};
}

void QjsScriptEngine::setError(const QJSValue& error, const Module* module, const std::string& traceTop) {
    error_ = {};
    if (js_->isInterrupted()) {
        error_.number = kInterrupted;
        error_.description =
            "Script interrupted: it ran longer than " + std::to_string(timeLimit_.count()) + " ms";
    } else if (error.property("number").isNumber()) {
        error_.number = error.property("number").toInt();
        error_.description = fromQString(error.property("message").toString());
    } else {
        error_.number = classicNumber(error.errorType());
        error_.description = fromQString(error.toString());
    }
    error_.line = error.property("lineNumber").isNumber() ? error.property("lineNumber").toInt() : 0;
    // "function:line:column:file"; the column is -1 where the engine does not know it.
    const QStringList parts = QString::fromStdString(traceTop).split(':');
    if (parts.size() >= 3) {
        bool okLine = false, okColumn = false;
        const int line = parts[1].toInt(&okLine);
        const int column = parts[2].toInt(&okColumn);
        if (okLine && line > 0) error_.line = line;
        if (okColumn && column > 0) error_.column = column;
    }
    // Line 1 of a module shares its line with the wrapper's opening.
    if (module && module->resolver.isUndefined() && error_.line == 1 && error_.column > 0 &&
        error.errorType() == QJSValue::SyntaxError)
        error_.column = std::max(1, error_.column - static_cast<int>(sizeof kModulePrefix - 1));
    if (module && error_.line >= 1 && static_cast<size_t>(error_.line) <= module->lines.size())
        error_.source = module->lines[static_cast<size_t>(error_.line) - 1];
}

QJSValue QjsScriptEngine::toJs(const ScriptValue& v) {
    switch (v.kind) {
        case ScriptValue::Kind::Empty:
            return QJSValue(QJSValue::UndefinedValue);
        case ScriptValue::Kind::Boolean:
            return QJSValue(v.boolean);
        case ScriptValue::Kind::Number:
            return QJSValue(v.number);
        case ScriptValue::Kind::Text:
            return QJSValue(toQString(v.text));
        case ScriptValue::Kind::List: {
            QJSValue array = js_->newArray(static_cast<uint>(v.list.size()));
            for (size_t i = 0; i < v.list.size(); ++i)
                array.setProperty(static_cast<quint32>(i), toJs(v.list[i]));
            return array;
        }
        case ScriptValue::Kind::Record: {
            QJSValue object = js_->newObject();
            for (const auto& [name, value] : v.fields)
                object.setProperty(QString::fromStdString(name), toJs(value));
            return object;
        }
    }
    return {};
}

ScriptValue QjsScriptEngine::fromJs(const QJSValue& v) {
    size_t budget = kMaxValues;
    return fromJs(v, 0, budget);
}

ScriptValue QjsScriptEngine::fromJs(const QJSValue& v, int depth, size_t& budget) {
    if (budget == 0) return {};
    --budget;
    if (v.isBool()) return ScriptValue::of(v.toBool());
    if (v.isNumber()) return ScriptValue::of(v.toNumber());
    if (v.isString()) return ScriptValue::of(fromQString(v.toString()));
    // Nested values end somewhere: a script may hand over a value that contains itself.
    if (depth >= kMaxValueDepth || v.isCallable() || v.isUndefined() || v.isNull()) return {};
    if (v.isArray()) {
        std::vector<ScriptValue> list;
        const uint32_t n = std::min(v.property("length").toUInt(), kMaxListLength);
        for (uint32_t i = 0; i < n && budget > 0; ++i)
            list.push_back(fromJs(v.property(i), depth + 1, budget));
        return ScriptValue::listOf(std::move(list));
    }
    if (v.isObject()) {
        std::vector<std::pair<std::string, ScriptValue>> fields;
        QJSValueIterator it(v);
        while (it.hasNext() && fields.size() < kMaxListLength && budget > 0) {
            it.next();
            fields.emplace_back(fromQString(it.name()), fromJs(it.value(), depth + 1, budget));
        }
        return ScriptValue::recordOf(std::move(fields));
    }
    return {};
}

}  // namespace quarvel

#include "qjs_script_engine.moc"
