/* kiv: a conversational character engine for Japanese-language chat programs.
 *
 * The whole service of the library is these six functions. A host knows a
 * character only by its id (1 or more); ids grow by one per successful load
 * and are never reused while the library stays loaded.
 *
 * Text blocks
 * -----------
 * Text crosses the boundary as a block of memory holding code page 932
 * (Shift-JIS) text followed by one NUL byte, always passed together with the
 * address of a signed 32-bit size that counts the bytes of the text plus the
 * NUL (length + 1).
 *
 *  - Inbound (host to engine): the host allocates the block with malloc()
 *    (GlobalAlloc(GMEM_FIXED) on Windows), fills it and sets the size. The
 *    engine owns the block from the call on and releases it with free()
 *    (GlobalFree) before it returns, in every case. A nil block is the empty
 *    text. At most size - 1 bytes are read, stopping at the first NUL; a size
 *    of 0, 1 or below 0 is the empty text (the block is still freed).
 *  - Outbound (engine to host): the engine allocates a new block of exactly
 *    length + 1 bytes with malloc() (GlobalAlloc(GMEM_FIXED)), writes
 *    length + 1 into the size variable and returns the block. The host owns it
 *    and releases it with free() (GlobalFree).
 *  - A function that returns nil writes nothing into the size variable,
 *    except when the outbound block could not be allocated: then the size
 *    still receives length + 1.
 *
 * No error or exception ever leaves these functions. They are not
 * thread-safe: a host calls the engine from one thread at a time.
 *
 * kiv.dll runs on Windows Vista or later (its header's operating system and
 * subsystem version is 6.0).
 */
#ifndef KIV_H_
#define KIV_H_

#include <stdint.h>

#if defined(_WIN32)
#define KIV_CALL __cdecl
#if defined(KIV_BUILDING_LIBRARY)
#define KIV_EXPORT __declspec(dllexport)
#else
#define KIV_EXPORT __declspec(dllimport)
#endif
#else
#define KIV_CALL
#define KIV_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Data-set flags for Think: bit i selects one data set. Bits 8 to 31 are
 * ignored. KIV_ALL_DATA (255) is the normal case; KIV_CONTROL_DATA (3) asks
 * the two control data sets only. */
enum {
  KIV_DATA01 = 1,   /* control data, once-only entries */
  KIV_DATA02 = 2,   /* control data, reusable entries */
  KIV_DATAA1 = 4,   /* data set A (last answer + utterance), once-only */
  KIV_DATAA2 = 8,   /* data set A, reusable */
  KIV_DATAB1 = 16,  /* data set B (utterance), once-only */
  KIV_DATAB2 = 32,  /* data set B, reusable */
  KIV_DATAC1 = 64,  /* data set C (any situation), once-only */
  KIV_DATAC2 = 128, /* data set C, reusable */
  KIV_CONTROL_DATA = 3,
  KIV_ALL_DATA = 255
};

/* Loads the character whose character file path is in Text (inbound block).
 * Returns the new character id (1 or more), or 0 when the file does not exist
 * or the character cannot be built. The size variable is not written.
 * Ordinal 6. */
KIV_EXPORT int32_t KIV_CALL LoadCharacter(void* Text, int32_t* Size);

/* Releases a character; it writes its persistent variables file first.
 * Returns 0 when the character was released, the given id unchanged when no
 * character has that id. Ordinal 5. */
KIV_EXPORT int32_t KIV_CALL UnloadCharacter(int32_t Id);

/* Answers the user's utterance in Text (inbound block) from the data sets
 * selected by Flags. Returns an outbound block with the answer, its tags not
 * yet expanded (pass it to ExpandTags); the empty text (size 1) when no data
 * set answered. Returns nil, without writing *Size, for an unknown id.
 * Ordinal 4. */
KIV_EXPORT void* KIV_CALL Think(int32_t Id, void* Text, int32_t* Size, int32_t Flags);

/* Expands the TessalScript tags of Text (inbound block) for the character and
 * returns an outbound block with the result; tags may change the character's
 * variables. Returns nil, without writing *Size, for an unknown id.
 * Ordinal 3. */
KIV_EXPORT void* KIV_CALL ExpandTags(int32_t Id, void* Text, int32_t* Size);

/* Reads the property whose key is in Text (inbound block): "allowexecute",
 * "operatemessage", "user.myoji", "user.namae", "user.handlename",
 * "user.nickname", "user.birthday" (yyyy/mm/dd), or "characterfile." followed
 * by any key of the character file. Returns an outbound block with the value,
 * or nil (size not written) for an unknown id, an empty or unrecognised key.
 * Ordinal 2. */
KIV_EXPORT void* KIV_CALL GetProperty(int32_t Id, void* Text, int32_t* Size);

/* Sets a property from Text (inbound block) holding a key, a comma and the
 * value (later commas belong to the value): "allowexecute" and "user.sex"
 * take exactly "true" or "false"; "user.myoji", "user.namae",
 * "user.handlename" and "user.nickname" any text, kept as what a user typed:
 * its braces and square brackets are stored full-width, so that it never
 * opens a tag (they read back full-width, as does the user's part of
 * "operatemessage"); "user.birthday" a
 * ten-character date such as 2000/01/01. Returns an outbound block echoing
 * key, comma and value when a field was changed, otherwise nil (size not
 * written). Ordinal 1. */
KIV_EXPORT void* KIV_CALL SetProperty(int32_t Id, void* Text, int32_t* Size);

#ifdef __cplusplus
}
#endif

#endif /* KIV_H_ */
