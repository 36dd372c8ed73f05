#include <gtest/gtest.h>

#include <string>

#include "common/error.hpp"
#include "verify/package_signature.hpp"

namespace tavo::verify {
namespace {

// The tests' vendor key (tests/fixtures/signing) and its signature of one record, made with openssl: both
// builds must verify the same bytes, CNG on Windows and OpenSSL natively.
constexpr char kKey[] =
    "ecdsa-p256:041c49e6252d31ea14be565eb4be6e9ed5d466bfda6186b155f5d900c722ddb4d874a665479be2152ad4bb27d5c86e283b"
    "694cdadd7a5c1190a39118aff19beeec";
constexpr char kSignatureHex[] =
    "a96240a0a3c92b9e86abb8eb9d515ba9fab61410bd370c87a8da4d2a32fa971b30d38c59abaad83d7b1e50874e9b8f40d7725469d70387"
    "417f7b29629d1d36c0";

std::string signed_text() {
  return std::string("TAVO-Setup package record 1\n") + std::string(64, 'a') + "  Dateien/SHA256SUMS.txt\nkey " + kKey +
         "\nsignature " + kSignatureHex + "\n";
}

std::string with(std::string text, std::size_t at, char c) {
  text[at] = c;
  return text;
}

std::string reason_of(const std::string& bytes) {
  try {
    (void)read_package_record(bytes);
  } catch (const Error& failure) {
    EXPECT_STREQ(failure.what(), "Package signature invalid");
    return failure.reason();
  }
  return "(accepted)";
}

TEST(PackageSignature, TheSameVectorHoldsInBothBuildsAndNothingElseDoes) {
  const PackageRecord record = read_package_record(signed_text());
  ASSERT_TRUE(record.key.has_value());
  EXPECT_EQ(package_key_text(*record.key), kKey);
  EXPECT_EQ(package_key_id(*record.key).size(), 16u);
  EXPECT_TRUE(signature_holds(*record.key, record.signed_part, record.signature));

  Signature flipped = record.signature;
  flipped[10] ^= 0x01;
  EXPECT_FALSE(signature_holds(*record.key, record.signed_part, flipped));
  EXPECT_FALSE(signature_holds(*record.key, with(record.signed_part, 30, 'b'), record.signature));
  Signature zero_s = record.signature;
  for (std::size_t i = 32; i < 64; ++i) zero_s[i] = 0;
  EXPECT_FALSE(signature_holds(*record.key, record.signed_part, zero_s));
  PackageKey off_curve = *record.key;
  off_curve.point[64] ^= 0x01;
  EXPECT_FALSE(signature_holds(off_curve, record.signed_part, record.signature));
  // The context is part of what is signed: the bare record's digest signed by the key is no package signature.
  EXPECT_NE(signed_message(record.signed_part), record.signed_part);
}

TEST(PackageSignature, KeysInTheirOneLineFormOnly) {
  EXPECT_TRUE(read_package_key(kKey));
  const std::string key = kKey;
  for (const std::string& bad : {key.substr(0, key.size() - 2), key + "00", "ecdsa-p384:" + key.substr(11),
                                 with(key, 12, '2') /* 02: not an uncompressed point */, with(key, 20, 'A'),
                                 std::string()}) {
    EXPECT_FALSE(read_package_key(bad)) << bad;
  }
}

TEST(PackageSignature, RecordsAreReadExactly) {
  const std::string digest(64, 'a');
  const std::string text = signed_text();
  const std::string unsigned_text = "TAVO-Setup package record 1\n" + digest + "  Anleitung.txt\n" + digest +
                                    "  TAVO-Setup.exe\n";
  const PackageRecord plain = read_package_record(unsigned_text);
  EXPECT_FALSE(plain.key);
  ASSERT_EQ(plain.files.size(), 2u);
  EXPECT_EQ(*plain.digest_of(L"TAVO-Setup.exe"), digest);
  EXPECT_EQ(plain.digest_of(L"Dateien/SHA256SUMS.txt"), nullptr);
  EXPECT_EQ(package_record_text(plain.files), unsigned_text);

  const struct {
    const char* label;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"another first line", "TAVO package record 1\n", "the first line is not"},
      {"CR LF", "TAVO-Setup package record 1\r\n", "a carriage return"},
      {"a place out of order", "TAVO-Setup package record 1\n" + digest + "  TAVO-Setup.exe\n" + digest +
                                   "  Anleitung.txt\n", "unknown or repeated place"},
      {"an unknown place", "TAVO-Setup package record 1\n" + digest + "  Dateien/evil.exe\n", "unknown or repeated"},
      {"a digest in upper case", "TAVO-Setup package record 1\n" + std::string(64, 'A') + "  Anleitung.txt\n",
       "not \"<sha256>  <place>\""},
      {"a truncated signature", text.substr(0, text.size() - 10), "line end"},
      {"a short signature", text.substr(0, text.size() - 3) + "\n", "truncated?"},
      {"more after the signature", text + "x\n", "more after the signature"},
      {"no signature after the key", text.substr(0, text.find("signature ")), "the signature's line"},
      {"too large", std::string(kLargestRecord + 1, 'x'), "larger than"},
  };
  for (const auto& c : cases) {
    const std::string reason = reason_of(c.bytes);
    EXPECT_NE(reason.find("malformed record"), std::string::npos) << c.label << ": " << reason;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.label << ": " << reason;
  }
}

}  // namespace
}  // namespace tavo::verify
