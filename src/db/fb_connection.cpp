/*
 * Reads a Firebird database through the client's object interface. Connect opens one attachment
 * and one transaction, kept in Impl, and Prepare makes an FbStatement on them. Open on a statement
 * packs the parameters into a message with BuildInput and returns an FbCursor, which fetches rows
 * into one buffer and decodes each field into a Value. Statements and cursors hold a reference to
 * Impl, so they must be gone before the connection is destroyed or disconnected. Text turns from
 * Windows-1252 into UTF-8 on the way in and back on the way out.
 */
#include "db/fb_connection.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <iterator>
#include <utility>

#include "db/encoding.h"
#include "db/error.h"
#include "db/named_params.h"

namespace db {

using Firebird::CheckStatusWrapper;
using Firebird::IStatus;

namespace {

Firebird::IMaster* Master() {
  return Firebird::fb_get_master_interface();
}

// Releases a Firebird interface when it goes out of scope.
template <typename T>
struct FbRef {
  T* p = nullptr;
  FbRef() = default;
  explicit FbRef(T* x) : p(x) {}
  FbRef(const FbRef&) = delete;
  FbRef& operator=(const FbRef&) = delete;
  // The source is left null, so the interface is released once only.
  FbRef(FbRef&& o) noexcept : p(std::exchange(o.p, nullptr)) {}
  FbRef& operator=(FbRef&& o) noexcept {
    // The pointer is taken out before reset runs, so moving an object onto itself keeps its
    // pointer.
    reset(std::exchange(o.p, nullptr));
    return *this;
  }
  ~FbRef() { reset(); }
  void reset(T* x = nullptr) {
    if (p) {
      // Reference-counted interfaces have release(); the others, such as the parameter block
      // builder, have only dispose(). The choice is made at compile time.
      if constexpr (requires(T * t) { t->release(); }) {
        p->release();
      } else {
        p->dispose();
      }
    }
    p = x;
  }
  T* operator->() const { return p; }
  T* get() const { return p; }
};

// Turns a Firebird status vector into an Error, in one place.
class Status {
 public:
  Status() : st_(Master()->getStatus()) {}
  ~Status() { st_.dispose(); }
  Status(const Status&) = delete;
  Status& operator=(const Status&) = delete;

  CheckStatusWrapper* get() { return &st_; }
  // Looks at the error bit alone, so a status that holds only warnings does not count as failed.
  bool Failed() { return (st_.getState() & IStatus::STATE_ERRORS) != 0; }

  std::string Text() {
    char buf[2048];
    Master()->getUtilInterface()->formatStatus(buf, sizeof buf, &st_);
    // The client's message is decoded like the data, since text inside the program is UTF-8.
    std::string s = Cp1252ToUtf8(buf);
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
  }

  std::string SqlState() {
    // An SQLSTATE has five characters and a terminator, so it fits.
    char state[8] = {0};
    fb_sqlstate(state, st_.getErrors());
    return state;
  }

  // The gds codes of the status vector, in its order.
  std::vector<std::int64_t> Gds() {
    std::vector<std::int64_t> codes;
    const intptr_t* v = st_.getErrors();
    while (v != nullptr && *v != isc_arg_end) {
      if (*v == isc_arg_gds) codes.push_back(v[1]);
      // An entry is a tag and one value, except a counted string, which is tag, length and
      // pointer. For gds, code, cstring, length, pointer, end, the walk moves by 2, then by 3, and
      // collects one code.
      v += *v == isc_arg_cstring ? 3 : 2;
    }
    return codes;
  }

  // The status as an error of `Kind`, with its text, SQLSTATE and codes.
  template <typename Kind = Error>
  Kind AsError(std::string text, const std::string& sql = {}) {
    // SQLSTATE and codes are read from the live vector, so the error must be built before the
    // status is cleared.
    Kind e(std::move(text), SqlState(), sql);
    e.set_gds(Gds());
    return e;
  }

  void Check(const std::string& sql = {}) {
    if ((st_.getState() & IStatus::STATE_ERRORS) == 0) return;
    Error e = AsError(Text(), sql);
    // Clears the vector before the throw; the error already has its own copies of the text and
    // codes.
    st_.init();
    throw e;
  }

 private:
  CheckStatusWrapper st_;
};

// Turns the stored integer of a NUMERIC into its value: 12345 with scale -2 gives n = 2, divisor
// 100 and 123.45.
double Scaled(std::int64_t v, int scale) {
  if (scale >= 0) return static_cast<double>(v);
  // Each power of ten a NUMERIC's scale can have is exact in a double, as
  // std::pow gives it; a table spares the call per value.
  static constexpr double kPotencias[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                          1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                          1e14, 1e15, 1e16, 1e17, 1e18};
  const int n = -scale;
  // Scales beyond the table's 18 places fall back to std::pow.
  const double divisor = n < static_cast<int>(std::size(kPotencias)) ? kPotencias[n]
                                                                     : std::pow(10.0, n);
  return static_cast<double>(v) / divisor;
}

// The client answers SIGINT and SIGTERM by shutting every attachment down
// (its handler goes in front of the program's on its first call, and calls
// the program's too): what a signal does is the program's to decide, so that
// shutdown is refused. Shutting down at exit goes on as the client wants.
int RefuseShutdownOnSignal(const int reason, const int, void*) {
  return reason == fb_shutrsn_signal ? 1 : 0;
}

// Before the first attachment, once.
void KeepSignalsFromTheClient() {
  // A local static is initialised once even with several threads. If the lambda throws, it counts
  // as not initialised, and the next Connect tries again.
  static const bool done = [] {
    ISC_STATUS_ARRAY status{};
    if (fb_shutdown_callback(status, RefuseShutdownOnSignal, fb_shut_confirmation, nullptr) != 0) {
      throw ConnectionError("the Firebird client refused a shutdown callback");
    }
    return true;
  }();
  (void)done;
}

// The client puts its handlers for SIGINT and SIGTERM in place during an
// attach (the first of the process), the program's behind them; a signal
// that came between the two would reach no handler of the program's and be
// lost. The attaching thread holds both until the attach is done, and gets
// a signal that came meanwhile then; the threads the client starts meanwhile
// keep them held and never take them.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // Keeps the earlier mask, and the destructor restores that mask instead of simply unblocking:
    // a signal that was already blocked before stays blocked.
    pthread_sigmask(SIG_BLOCK, &set, &before_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// Where a column lies in the row buffer and how to read it. Offsets are in bytes; `type` is stored
// without its nullable bit.
struct OutField {
  unsigned type, offset, null_offset, length, subtype;
  int scale;
};

}  // namespace

struct FbConnection::Impl {
  // Members are destroyed in reverse order, so the transaction is let go before the attachment it
  // belongs to.
  FbRef<Firebird::IAttachment> att;
  FbRef<Firebird::ITransaction> tra;
  FbSettings settings;  // of the last Connect
};

namespace {

// A forward-only reading of one result. It has its own copies of the column data and its own
// reference to the metadata, so it does not need the FbStatement object for decoding.
class FbCursor final : public Cursor {
 public:
  FbCursor(FbConnection::Impl& c, FbRef<Firebird::IResultSet> rs,
           FbRef<Firebird::IMessageMetadata> meta, std::vector<Column> cols,
           std::vector<OutField> fields, std::string sql)
      : conn_(c),
        rs_(std::move(rs)),
        meta_(std::move(meta)),
        columns_(std::move(cols)),
        fields_(std::move(fields)),
        sql_(std::move(sql)) {
    Status st;
    // Room for one row, overwritten by each fetch; Decode copies the values out.
    buffer_.resize(meta_->getMessageLength(st.get()));
    st.Check(sql_);
  }
  ~FbCursor() override {
    if (rs_.get()) {
      Status st;
      rs_->close(st.get());
      // A successful close also gives up the reference, so the pointer is cleared to keep FbRef
      // from releasing it again. After a failed close FbRef still releases it.
      if (!st.Failed()) rs_.p = nullptr;
    }
  }
  FbCursor(const FbCursor&) = delete;
  FbCursor& operator=(const FbCursor&) = delete;

  const std::vector<Column>& columns() const override { return columns_; }

  bool Fetch(std::vector<Value>& row) override {
    // Once the end is seen, the client is not asked again and further calls just return false.
    if (done_) return false;
    Status st;
    const int r = rs_->fetchNext(st.get(), buffer_.data());
    st.Check(sql_);
    if (r != IStatus::RESULT_OK) {
      done_ = true;
      return false;
    }
    row.resize(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i) row[i] = Decode(fields_[i]);
    return true;
  }

 private:
  template <typename T>
  T At(unsigned offset) const {
    T v;
    // memcpy reads the value whatever its alignment in the byte buffer.
    std::memcpy(&v, buffer_.data() + offset, sizeof v);
    return v;
  }

  Value Decode(const OutField& f) {
    // The null indicator is tested first, because the data bytes of a null field carry no value.
    if (At<short>(f.null_offset) != 0) return Value();
    const unsigned char* p = buffer_.data() + f.offset;
    auto* util = Master()->getUtilInterface();
    switch (f.type) {
      case SQL_TEXT:
        // A CHAR column comes with its full declared length, so the padding blanks are part of the
        // text passed on.
        return Value(Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(p), f.length)));
      case SQL_VARYING: {
        // A VARCHAR starts with a two-byte length, which is why the text begins at p + 2.
        const auto len = At<unsigned short>(f.offset);
        return Value(Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(p + 2), len)));
      }
      case SQL_SHORT:
        // For the integer types a negative scale means a decimal number and gives a double;
        // without one the value stays a 64-bit integer. A raw 1050 with scale -2 becomes 10.5.
        return f.scale < 0 ? Value(Scaled(At<short>(f.offset), f.scale))
                           : Value(static_cast<std::int64_t>(At<short>(f.offset)));
      case SQL_LONG:
        return f.scale < 0 ? Value(Scaled(At<std::int32_t>(f.offset), f.scale))
                           : Value(static_cast<std::int64_t>(At<std::int32_t>(f.offset)));
      case SQL_INT64:
        return f.scale < 0 ? Value(Scaled(At<std::int64_t>(f.offset), f.scale))
                           : Value(At<std::int64_t>(f.offset));
      case SQL_FLOAT:
        return Value(static_cast<double>(At<float>(f.offset)));
      case SQL_DOUBLE:
      case SQL_D_FLOAT:
        return Value(At<double>(f.offset));
      case SQL_BOOLEAN:
        return Value(*p != 0);
      case SQL_TIMESTAMP: {
        const auto ts = At<ISC_TIMESTAMP>(f.offset);
        DateTime d;
        unsigned y, m, dd, h, mi, s, fr;
        util->decodeDate(ts.timestamp_date, &y, &m, &dd);
        util->decodeTime(ts.timestamp_time, &h, &mi, &s, &fr);
        // Firebird counts fractions in ten-thousandths of a second, so 1234 becomes 123400
        // microseconds.
        d = DateTime{static_cast<int>(y),       static_cast<int>(m),  static_cast<int>(dd),
                     static_cast<int>(h),       static_cast<int>(mi), static_cast<int>(s),
                     static_cast<int>(fr) * 100};
        return Value(d);
      }
      case SQL_TYPE_DATE: {
        unsigned y, m, dd;
        util->decodeDate(At<ISC_DATE>(f.offset), &y, &m, &dd);
        return Value(
            DateTime{static_cast<int>(y), static_cast<int>(m), static_cast<int>(dd), 0, 0, 0, 0});
      }
      case SQL_TYPE_TIME: {
        unsigned h, mi, s, fr;
        util->decodeTime(At<ISC_TIME>(f.offset), &h, &mi, &s, &fr);
        // DateTime needs a date, so a time alone is placed on 1899-12-30.
        return Value(DateTime{1899, 12, 30, static_cast<int>(h), static_cast<int>(mi),
                              static_cast<int>(s), static_cast<int>(fr) * 100});
      }
      case SQL_BLOB:
        // The row holds only the blob's id; the content is read here, in the same transaction, and
        // decoded as text whatever the subtype.
        return Value(Cp1252ToUtf8(ReadBlob(At<ISC_QUAD>(f.offset))));
      default:
        throw Error("unsupported column type " + std::to_string(f.type), {}, sql_);
    }
  }

  std::string ReadBlob(ISC_QUAD id) {
    Status st;
    FbRef<Firebird::IBlob> blob(conn_.att->openBlob(st.get(), conn_.tra.get(), &id, 0, nullptr));
    st.Check(sql_);
    std::string out;
    char chunk[32768];
    for (;;) {
      unsigned len = 0;
      const int r = blob->getSegment(st.get(), sizeof chunk, chunk, &len);
      st.Check(sql_);
      // Only "no data" ends the loop. A segment larger than the chunk arrives in pieces, and each
      // piece is appended like a whole segment.
      if (r == IStatus::RESULT_NO_DATA) break;
      out.append(chunk, len);
    }
    blob->close(st.get());
    if (!st.Failed()) blob.p = nullptr;
    return out;
  }

  FbConnection::Impl& conn_;
  FbRef<Firebird::IResultSet> rs_;
  FbRef<Firebird::IMessageMetadata> meta_;
  std::vector<Column> columns_;
  std::vector<OutField> fields_;
  std::string sql_;
  std::vector<unsigned char> buffer_;
  bool done_ = false;
};

// Input parameters: a message built for the values' own types; the engine
// converts them to the types the statement expects.
struct InMessage {
  FbRef<Firebird::IMessageMetadata> meta;
  std::vector<unsigned char> buffer;
};

// Works in two passes, because offsets are known only once all types are declared: the first
// describes each value, then getMetadata lays out the message, and the second copies the values
// in. Without parameters both members stay empty and the callers pass null pointers.
InMessage BuildInput(const std::vector<Value>& params, const std::string& sql) {
  InMessage m;
  if (params.empty()) return m;
  Status st;
  auto* master = Master();
  FbRef<Firebird::IMetadataBuilder> b(
      master->getMetadataBuilder(st.get(), static_cast<unsigned>(params.size())));
  st.Check(sql);
  // Keeps the encoded texts between the passes, so that the declared length and the bytes copied
  // agree.
  std::vector<std::string> texts(params.size());
  for (unsigned i = 0; i < params.size(); ++i) {
    const auto& v = params[i].storage();
    if (std::holds_alternative<std::int64_t>(v) || std::holds_alternative<bool>(v)) {
      // The added 1 marks the type as nullable. Booleans travel as 64-bit integers, 1 or 0.
      b->setType(st.get(), i, SQL_INT64 + 1);
      b->setLength(st.get(), i, sizeof(std::int64_t));
      b->setScale(st.get(), i, 0);
    } else if (std::holds_alternative<double>(v)) {
      b->setType(st.get(), i, SQL_DOUBLE + 1);
      b->setLength(st.get(), i, sizeof(double));
    } else if (std::holds_alternative<DateTime>(v)) {
      b->setType(st.get(), i, SQL_TIMESTAMP + 1);
      b->setLength(st.get(), i, sizeof(ISC_TIMESTAMP));
    } else {
      texts[i] = params[i].IsNull() ? std::string() : Utf8ToCp1252(params[i].AsString());
      // Measured after encoding, so an accented letter counts as one byte. The limit also keeps
      // the length within the two-byte prefix written below.
      if (texts[i].size() > 32765) throw Error("parameter text longer than 32765 bytes", {}, sql);
      b->setType(st.get(), i, SQL_VARYING + 1);
      // An empty or null text still declares a length of 1.
      b->setLength(st.get(), i, static_cast<unsigned>(std::max<std::size_t>(texts[i].size(), 1)));
      // Character set 0 is NONE: the bytes are sent as already encoded, with no set named for
      // them.
      b->setCharSet(st.get(), i, 0);
    }
    st.Check(sql);
  }
  m.meta.reset(b->getMetadata(st.get()));
  st.Check(sql);
  m.buffer.assign(m.meta->getMessageLength(st.get()), 0);
  auto* util = master->getUtilInterface();
  for (unsigned i = 0; i < params.size(); ++i) {
    const unsigned off = m.meta->getOffset(st.get(), i);
    const unsigned null_off = m.meta->getNullOffset(st.get(), i);
    unsigned char* p = m.buffer.data() + off;
    const short is_null = params[i].IsNull() ? -1 : 0;
    std::memcpy(m.buffer.data() + null_off, &is_null, sizeof is_null);
    // A null needs only its indicator of -1; its data bytes stay zero from the assign above.
    if (is_null) continue;
    const auto& v = params[i].storage();
    if (const auto* n = std::get_if<std::int64_t>(&v)) {
      std::memcpy(p, n, sizeof *n);
    } else if (const auto* bo = std::get_if<bool>(&v)) {
      const std::int64_t x = *bo ? 1 : 0;
      std::memcpy(p, &x, sizeof x);
    } else if (const auto* d = std::get_if<double>(&v)) {
      std::memcpy(p, d, sizeof *d);
    } else if (const auto* t = std::get_if<DateTime>(&v)) {
      ISC_TIMESTAMP ts;
      ts.timestamp_date =
          util->encodeDate(static_cast<unsigned>(t->year), static_cast<unsigned>(t->month),
                           static_cast<unsigned>(t->day));
      // Back to ten-thousandths of a second; the remainder is dropped, so 123456 microseconds
      // become 1234.
      ts.timestamp_time = util->encodeTime(
          static_cast<unsigned>(t->hour), static_cast<unsigned>(t->minute),
          static_cast<unsigned>(t->second), static_cast<unsigned>(t->microsecond / 100));
      std::memcpy(p, &ts, sizeof ts);
    } else {
      const auto len = static_cast<unsigned short>(texts[i].size());
      std::memcpy(p, &len, sizeof len);
      std::memcpy(p + 2, texts[i].data(), len);
    }
  }
  st.Check(sql);
  return m;
}

class FbStatement final : public Statement {
 public:
  // Prepares once and describes the output columns for all later cursors. Named parameters become
  // question marks, and names_ tells callers in which order to supply the values.
  FbStatement(FbConnection::Impl& c, std::string sql) : conn_(c), sql_(std::move(sql)) {
    ParsedSql parsed = ParseNamedParams(sql_, ParamStyle::kQuestion);
    names_ = std::move(parsed.params);
    Status st;
    stmt_.reset(conn_.att->prepare(st.get(), conn_.tra.get(), 0, Utf8ToCp1252(parsed.text).c_str(),
                                   SQL_DIALECT_V6,
                                   Firebird::IStatement::PREPARE_PREFETCH_METADATA));
    st.Check(sql_);
    out_meta_.reset(stmt_->getOutputMetadata(st.get()));
    st.Check(sql_);
    const unsigned n = out_meta_->getCount(st.get());
    for (unsigned i = 0; i < n; ++i) {
      OutField f{};
      // The lowest bit only says that the column is nullable; without it the type matches the
      // cases in Decode.
      f.type = out_meta_->getType(st.get(), i) & ~1U;
      f.offset = out_meta_->getOffset(st.get(), i);
      f.null_offset = out_meta_->getNullOffset(st.get(), i);
      f.length = out_meta_->getLength(st.get(), i);
      f.scale = out_meta_->getScale(st.get(), i);
      f.subtype = static_cast<unsigned>(out_meta_->getSubType(st.get(), i));
      Column c;
      c.name = UpperAscii(out_meta_->getAlias(st.get(), i));
      if (f.type == SQL_TEXT || f.type == SQL_VARYING) c.width = f.length;
      st.Check(sql_);
      fields_.push_back(f);
      columns_.push_back(std::move(c));
    }
  }
  ~FbStatement() override {
    if (stmt_.get()) {
      Status st;
      stmt_->free(st.get());
      // As with closing a cursor, a successful free has already given up the reference.
      if (!st.Failed()) stmt_.p = nullptr;
    }
  }
  FbStatement(const FbStatement&) = delete;
  FbStatement& operator=(const FbStatement&) = delete;

  const std::vector<std::string>& param_names() const override { return names_; }
  const std::string& sql() const override { return sql_; }

  std::unique_ptr<Cursor> Open(const std::vector<Value>& params) override {
    InMessage in = BuildInput(params, sql_);
    Status st;
    FbRef<Firebird::IResultSet> rs(stmt_->openCursor(st.get(), conn_.tra.get(), in.meta.get(),
                                                     in.buffer.empty() ? nullptr : in.buffer.data(),
                                                     out_meta_.get(), 0));
    st.Check(sql_);
    // FbRef takes over a reference without adding one. This extra one belongs to the cursor;
    // without it, cursor and statement would both release the same reference.
    out_meta_->addRef();
    return std::make_unique<FbCursor>(conn_, std::move(rs),
                                      FbRef<Firebird::IMessageMetadata>(out_meta_.get()), columns_,
                                      fields_, sql_);
  }

  std::int64_t Execute(const std::vector<Value>& params) override {
    InMessage in = BuildInput(params, sql_);
    Status st;
    // A statement with output columns needs somewhere to put its row; the content is dropped.
    std::vector<unsigned char> out(out_meta_->getMessageLength(st.get()));
    stmt_->execute(st.get(), conn_.tra.get(), in.meta.get(),
                   in.buffer.empty() ? nullptr : in.buffer.data(), out_meta_.get(),
                   out.empty() ? nullptr : out.data());
    st.Check(sql_);
    return 0;
  }

 private:
  FbConnection::Impl& conn_;
  std::string sql_;
  std::vector<std::string> names_;
  FbRef<Firebird::IStatement> stmt_;
  FbRef<Firebird::IMessageMetadata> out_meta_;
  std::vector<OutField> fields_;
  std::vector<Column> columns_;
};

}  // namespace

bool IsEmbeddedHost(const std::string& host) {
  return UpperAscii(host) == "EMBEDDED";
}

// With host srv, port 3050 and database /d/x.fdb the result is srv/3050:/d/x.fdb. An empty port or
// "0" gives srv:/d/x.fdb, leaving the port to the client, and an embedded host gives the path
// alone.
std::string FbConnectionString(const FbSettings& s) {
  if (IsEmbeddedHost(s.host)) return s.database;
  if (s.port.empty() || s.port == "0") return s.host + ":" + s.database;
  return s.host + "/" + s.port + ":" + s.database;
}

FbConnection::FbConnection() : impl_(std::make_unique<Impl>()) {}
FbConnection::~FbConnection() {
  Disconnect();
}

bool FbConnection::connected() const {
  return impl_->att.get() != nullptr;
}

void FbConnection::Connect(const FbSettings& s) {
  // Any earlier connection is closed first, so one object has one attachment at a time.
  Disconnect();
  KeepSignalsFromTheClient();
  Status st;
  auto* master = Master();
  auto* util = master->getUtilInterface();
  FbRef<Firebird::IXpbBuilder> dpb(
      util->getXpbBuilder(st.get(), Firebird::IXpbBuilder::DPB, nullptr, 0));
  st.Check();
  std::string user = s.user;
  if (user.empty() && IsEmbeddedHost(s.host)) {
    const char* env = std::getenv("ISC_USER");
    // An embedded attachment still needs a user name: an ISC_USER that is set and not empty wins,
    // otherwise it is SYSDBA. For other hosts an empty user is simply left out.
    user = env && *env ? env : "SYSDBA";
  }
  if (!user.empty()) dpb->insertString(st.get(), isc_dpb_user_name, user.c_str());
  if (!s.password.empty()) dpb->insertString(st.get(), isc_dpb_password, s.password.c_str());
  // The file name is UTF-8, as every text inside the program; the client
  // turns it into the C library's character set (LC_CTYPE) to open the
  // file, so a name beyond ASCII needs that set to be UTF-8 too.
  dpb->insertTag(st.get(), isc_dpb_utf8_filename);
  st.Check();
  FbRef<Firebird::IProvider> prov(master->getDispatcher());
  const std::string target = FbConnectionString(s);
  Firebird::IAttachment* att = nullptr;
  {
    // The inner block ends right after the attach, so signals are held no longer than that call.
    const SignalsHeld held;
    att = prov->attachDatabase(st.get(), target.c_str(), dpb->getBufferLength(st.get()),
                               dpb->getBuffer(st.get()));
  }
  if (st.Failed()) {
    std::string text = st.Text();
    if (!s.password.empty()) {
      for (auto p = text.find(s.password); p != std::string::npos; p = text.find(s.password)) {
        text.replace(p, s.password.size(), "****");
      }
    }
    throw st.AsError<ConnectionError>(text);
  }
  // Stored only after the attach succeeded, so connected() stays false after a failure.
  impl_->att.reset(att);
  // Kept so that ConnectAgain can open a second attachment with the same settings.
  impl_->settings = s;
  // One read-only read-committed transaction serves every read: the source
  // is never written.
  const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                               isc_tpb_rec_version, isc_tpb_nowait};
  // Read committed is not one snapshot for the whole run: rows that others commit meanwhile can
  // show up in later statements.
  impl_->tra.reset(impl_->att->startTransaction(st.get(), sizeof tpb, tpb));
  try {
    st.Check();
  } catch (const Error& e) {
    // The attachment is already stored, so it has to be detached here; otherwise connected() would
    // report true with no transaction to read in.
    Disconnect();
    // Raised again as ConnectionError, so that both ways Connect can fail at the server reach the
    // caller as the same kind.
    ConnectionError c(e.what(), e.sqlstate());
    c.set_gds(e.gds());
    throw c;
  }
}

bool FbConnection::Alive() const {
  if (!connected()) return false;
  Status st;
  // Asks the server, whereas connected() only tells whether an attachment is held.
  impl_->att->ping(st.get());
  return !st.Failed();
}

// The new connection has its own attachment and transaction, so it can be used and closed apart
// from this one.
std::unique_ptr<FbConnection> FbConnection::ConnectAgain() const {
  if (!connected()) throw Error(kSourceNotConnected, kSqlStateNotConnected);
  auto other = std::make_unique<FbConnection>();
  other->Connect(impl_->settings);
  return other;
}

void FbConnection::CancelOperation() {
  if (!connected()) return;
  Status st;
  // The call being cancelled fails with an error in the thread that made it, so this is meant to
  // be called from another thread. A failure of the cancel itself is ignored.
  impl_->att->cancelOperation(st.get(), fb_cancel_raise);
}

// The transaction is ended before the detach, since Firebird refuses to detach while one is
// active. Errors are not reported, as the destructor comes through here too. With nothing open
// both blocks are skipped, so repeated calls do no harm.
void FbConnection::Disconnect() {
  Status st;
  if (impl_->tra.get()) {
    impl_->tra->commit(st.get());
    // A successful commit gives up the reference, leaving the reset below nothing to do; after a
    // failure the reset releases it.
    if (!st.Failed()) impl_->tra.p = nullptr;
    impl_->tra.reset();
  }
  if (impl_->att.get()) {
    // Clears what the commit may have left, so the test below speaks of the detach alone.
    st.get()->init();
    impl_->att->detach(st.get());
    if (!st.Failed()) impl_->att.p = nullptr;
    impl_->att.reset();
  }
}

std::unique_ptr<Statement> FbConnection::Prepare(std::string_view sql) {
  // Tested here because FbStatement uses the attachment without looking whether there is one.
  if (!connected()) throw Error(kSourceNotConnected, kSqlStateNotConnected, std::string(sql));
  return std::make_unique<FbStatement>(*impl_, std::string(sql));
}

}  // namespace db
