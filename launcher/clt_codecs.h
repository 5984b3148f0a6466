// Image codecs, one object per file type, registered in the class registry under the one
// codec interface: Windows bitmaps (reading), our own raw CBM pictures and targa files
// (uncompressed and run-length encoded). The loader picks a codec by the path's extension.
#pragma once

#include "launcher/clt_class_registry.h"
#include "launcher/clt_image.h"

class CltImageCodec {
 public:
  // The extensions without dots, each zero-terminated, ended by an empty one.
  virtual const char* GetExtensions() const = 0;
  virtual bool Read(const CltGuid& stream_class, CltImage& image, const char* path) = 0;
  virtual bool Write(const CltGuid& stream_class, CltImage& image, const char* path) = 0;
  virtual void Hook() {}
  virtual ~CltImageCodec() = default;
};

extern const CltGuid CLSID_CltBmpCodec, CLSID_CltCbmCodec, CLSID_CltTgaCodec;

// The text after the last '.', or the whole path without one.
CltString clt_GetFileExtension(const char* path);
// The Read of the codec whose extension list holds the path's extension (without regard to
// case); false, the image untouched, when none does.
bool clt_LoadImageFile(const CltGuid& stream_class, CltImage& image, const char* path);
// The codec registered under a class id (null when there is none).
CltImageCodec* clt_FindCodec(const CltGuid& codec_class);
