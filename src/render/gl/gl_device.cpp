#include "render/gl/gl_device.h"

#include <GLES3/gl3.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/handle_pool.h"
#include "engine/log.h"

namespace qt::render {
namespace {

struct GlBuffer {
  GLuint id = 0;
  GLenum target = GL_ARRAY_BUFFER;
  size_t capacity = 0;
  bool dynamic = false;
};

struct GlTexture {
  GLuint id = 0;
  int width = 0, height = 0;
  PixelFormat format = PixelFormat::Rgba8;
  bool mipmaps = false;
};

int64_t PixelBytes(const GlTexture& t) { return t.format == PixelFormat::R8 ? 1 : 4; }

struct GlTarget {
  GLuint framebuffer = 0;
};

struct GlPipeline {
  GLuint program = 0;
  PipelineDesc desc;
  GLint uniforms[kMaxUniforms];
  int layout = 0;        // index in GlDevice::layouts_
  bool pending = false;  // linked, its status not read yet
};

// The value a program's uniform holds, as last set through this device.
struct GlUniformValue {
  GLint location = -1;
  std::vector<float> value;
};

// A linked program and the pipelines that use it; its shaders are kept until its status is
// read, for their logs.
struct GlProgram {
  const char* vertexSource = nullptr;
  const char* fragmentSource = nullptr;
  GLuint id = 0, vs = 0, fs = 0;
  int users = 0;
  bool checked = false, ok = false;
  std::vector<GlUniformValue> values;  // uniforms set so far
};

// How a pipeline reads its vertices: pipelines of the same layout share vertex arrays.
struct GlLayout {
  int stride = 0;
  VertexAttribute attributes[kMaxAttributes] = {};

  bool operator==(const GlLayout& o) const {
    if (stride != o.stride) return false;
    for (int i = 0; i < kMaxAttributes; ++i) {
      const VertexAttribute &a = attributes[i], &b = o.attributes[i];
      if (a.location != b.location || a.components != b.components || a.type != b.type ||
          a.offset != b.offset)
        return false;
    }
    return true;
  }
};

// A vertex array object made for one vertex buffer, index buffer, offset and layout the first
// time they are drawn together, so that a later draw binds it in one call.
struct GlVertexArray {
  SlotId vertices, indices;
  size_t offset = 0;
  int layout = 0;
  GLuint id = 0;
};

// What the context holds, as this device last set it (-1: not known), so that a draw changes
// only what differs from the draw before: every call crosses from the program into the
// browser's GL implementation, and a frame makes hundreds of draws.
struct GlState {
  GLuint program = 0;
  GLuint vertexArray = 0;
  GLuint arrayBuffer = 0;
  int activeUnit = -1;
  GLuint textures[kMaxSamplers] = {};
  int blend = -1, cull = -1, depthTest = -1, depthWrite = -1, colorWrite = -1;
  bool depthBiasKnown = false;
  float depthBias = 0;
  bool depthFuncSet = false;
};

int Components(UniformType type) {
  switch (type) {
    case UniformType::Float:
    case UniformType::Int:
      return 1;
    case UniformType::Vec2:
      return 2;
    case UniformType::Vec3:
      return 3;
    case UniformType::Vec4:
      return 4;
    case UniformType::Mat3:
      return 9;
    case UniformType::Mat4:
      return 16;
  }
  return 1;
}

class GlDevice final : public Device {
 public:
  explicit GlDevice(bool es) : es_(es) { SetUpContext(); }
  ~GlDevice() override {
    DeleteVertexArrays([](const GlVertexArray&) { return true; });
    glDeleteVertexArrays(1, &vao_);
  }

  BufferHandle CreateBuffer(const BufferDesc& desc) override {
    GlBuffer b;
    b.target = desc.kind == BufferKind::Index ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    b.dynamic = desc.usage == Usage::Dynamic;
    glGenBuffers(1, &b.id);
    BindForUpload(b);
    glBufferData(b.target, static_cast<GLsizeiptr>(desc.size), desc.data,
                 b.dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    b.capacity = desc.size;
    ++stats_.bufferUploads;
    return {buffers_.Add(b)};
  }

  void UpdateBuffer(BufferHandle handle, const void* data, size_t size) override {
    GlBuffer* b = buffers_.Get(handle.id);
    if (!b || size == 0) return;
    BindForUpload(*b);
    if (size > b->capacity) {
      b->capacity = size + size / 2;
      glBufferData(b->target, static_cast<GLsizeiptr>(b->capacity), nullptr, GL_DYNAMIC_DRAW);
    } else {
      // Orphan the old storage so the driver need not wait for draws still reading it.
      glBufferData(b->target, static_cast<GLsizeiptr>(b->capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(b->target, 0, static_cast<GLsizeiptr>(size), data);
    ++stats_.bufferUploads;
  }

  void DestroyBuffer(BufferHandle handle) override {
    DeleteVertexArrays(
        [&](const GlVertexArray& a) { return a.vertices == handle.id || a.indices == handle.id; });
    if (GlBuffer* b = buffers_.Get(handle.id)) {
      if (state_.arrayBuffer == b->id) state_.arrayBuffer = 0;
      glDeleteBuffers(1, &b->id);
    }
    buffers_.Release(handle.id);
  }

  TextureHandle CreateTexture(const TextureDesc& desc) override {
    GlTexture t;
    t.width = desc.width;
    t.height = desc.height;
    t.format = desc.format;
    t.mipmaps = desc.filter == Filter::Mipmap;
    glGenTextures(1, &t.id);
    BindTexture(ActiveUnit(), t.id);
    GLint wrap = desc.wrap == Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    GLint mag = desc.filter == Filter::Nearest ? GL_NEAREST : GL_LINEAR;
    GLint min = desc.filter == Filter::Mipmap ? GL_LINEAR_MIPMAP_LINEAR : mag;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    if (desc.format == PixelFormat::Depth) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, desc.width, desc.height, 0,
                   GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
      if (desc.compareDepth) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
      }
    } else {
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      const bool red = desc.format == PixelFormat::R8;
      glTexImage2D(GL_TEXTURE_2D, 0, red ? GL_R8 : GL_RGBA8, desc.width, desc.height, 0,
                   red ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, desc.pixels);
      if (t.mipmaps && desc.pixels) glGenerateMipmap(GL_TEXTURE_2D);
      if (desc.pixels) stats_.textureBytes += PixelBytes(t) * desc.width * desc.height;
    }
    ++stats_.textureUploads;
    return {textures_.Add(t)};
  }

  void UpdateTexture(TextureHandle handle, const void* pixels) override {
    if (GlTexture* t = textures_.Get(handle.id)) UpdateTextureRows(handle, 0, t->height, pixels);
  }

  void UpdateTextureRows(TextureHandle handle, int firstRow, int rowCount,
                         const void* pixels) override {
    GlTexture* t = textures_.Get(handle.id);
    if (!t || t->format == PixelFormat::Depth || firstRow < 0 || rowCount <= 0 ||
        firstRow + rowCount > t->height)
      return;
    BindTexture(ActiveUnit(), t->id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const bool red = t->format == PixelFormat::R8;
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstRow, t->width, rowCount, red ? GL_RED : GL_RGBA,
                    GL_UNSIGNED_BYTE, pixels);
    if (t->mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    ++stats_.textureUploads;
    stats_.textureBytes += PixelBytes(*t) * t->width * rowCount;
  }

  void DestroyTexture(TextureHandle handle) override {
    if (GlTexture* t = textures_.Get(handle.id)) {
      // Deleting unbinds it from every unit; a new texture may get its name.
      for (GLuint& bound : state_.textures)
        if (bound == t->id) bound = 0;
      glDeleteTextures(1, &t->id);
    }
    textures_.Release(handle.id);
  }

  TargetHandle CreateTarget(const TargetDesc& desc) override {
    GlTexture* depth = textures_.Get(desc.depth.id);
    if (!depth) return {};
    GlTarget t;
    glGenFramebuffers(1, &t.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth->id, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      LogError("<GlDevice>depth target incomplete: " + std::to_string(status));
      glDeleteFramebuffers(1, &t.framebuffer);
      return {};
    }
    return {targets_.Add(t)};
  }

  void DestroyTarget(TargetHandle handle) override {
    if (GlTarget* t = targets_.Get(handle.id)) glDeleteFramebuffers(1, &t->framebuffer);
    targets_.Release(handle.id);
  }

  // Compiles and links without asking how it went: the driver builds the program while the
  // caller goes on (on threads of its own with KHR_parallel_shader_compile), and the statuses
  // are read once, in FinishPipelines or at the pipeline's first use. Pipelines of the same two
  // shaders share one program. The link is flushed at once: a browser keeps GL calls in its
  // command buffer until a flush or a call that waits, and the first frame's first such call
  // is the status read that would then wait for the whole build.
  PipelineHandle CreatePipeline(const PipelineDesc& desc) override {
    if (!desc.vertexSource || !desc.fragmentSource) return {};
    GlProgram* shared = nullptr;
    for (GlProgram& program : programs_)
      if (program.users > 0 && program.vertexSource == desc.vertexSource &&
          program.fragmentSource == desc.fragmentSource)
        shared = &program;
    if (!shared) {
      GlProgram made;
      made.vertexSource = desc.vertexSource;
      made.fragmentSource = desc.fragmentSource;
      made.vs = Compile(GL_VERTEX_SHADER, desc.vertexSource);
      made.fs = Compile(GL_FRAGMENT_SHADER, desc.fragmentSource);
      made.id = glCreateProgram();
      glAttachShader(made.id, made.vs);
      glAttachShader(made.id, made.fs);
      glLinkProgram(made.id);
      glFlush();
      shared = nullptr;
      for (GlProgram& program : programs_)
        if (program.users == 0 && program.id == 0) shared = &program;
      shared = shared ? &(*shared = made) : &programs_.emplace_back(made);
    }
    ++shared->users;
    GlPipeline p;
    p.program = shared->id;
    p.desc = desc;
    p.layout = LayoutOf(desc);
    p.pending = true;
    SlotId id = pipelines_.Add(p);
    unresolved_.push_back(id);
    return {id};
  }

  bool FinishPipelines() override {
    bool ok = true;
    for (SlotId id : unresolved_)
      if (GlPipeline* p = pipelines_.Get(id); p && p->pending && !Resolve(id)) ok = false;
    unresolved_.clear();
    return ok;
  }

  void DestroyPipeline(PipelineHandle handle) override {
    if (GlPipeline* p = pipelines_.Get(handle.id)) Release(p->program);
    pipelines_.Release(handle.id);
    current_ = nullptr;
  }

  void BeginPass(const PassDesc& pass) override {
    GLuint framebuffer = 0;
    if (GlTarget* t = targets_.Get(pass.target.id)) framebuffer = t->framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, pass.width, pass.height);
    // Clears obey the scissor too: a pass starts on the whole target.
    glDisable(GL_SCISSOR_TEST);
    GLbitfield clear = 0;
    if (pass.clearColor) {
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glClearColor(pass.color.r, pass.color.g, pass.color.b, pass.color.a);
      clear |= GL_COLOR_BUFFER_BIT;
    }
    if (pass.clearDepth) {
      glDepthMask(GL_TRUE);
      glClearDepthf(1.0f);
      clear |= GL_DEPTH_BUFFER_BIT;
    }
    if (pass.clearColor) state_.colorWrite = 1;
    if (pass.clearDepth) state_.depthWrite = 1;
    if (clear) glClear(clear);
    current_ = nullptr;
    ++stats_.passes;
  }

  void ApplyPipeline(PipelineHandle handle) override {
    GlPipeline* p = pipelines_.Get(handle.id);
    if (p && p->pending && !Resolve(handle.id)) p = nullptr;
    current_ = p;
    if (!p) return;
    const PipelineDesc& d = p->desc;
    UseProgram(p->program);
    int blend = static_cast<int>(d.blend);
    if (blend != state_.blend) {
      if (d.blend == Blend::Opaque) {
        glDisable(GL_BLEND);
      } else {
        if (state_.blend <= static_cast<int>(Blend::Opaque)) glEnable(GL_BLEND);
        // Straight alpha for colour; the destination's alpha stays opaque for screenshots.
        if (d.blend == Blend::Alpha)
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        else
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      }
      state_.blend = blend;
    }
    int cull = d.cull == Cull::Back ? 1 : 0;
    if (cull != state_.cull) {
      if (cull) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
      } else {
        glDisable(GL_CULL_FACE);
      }
      state_.cull = cull;
    }
    if (int on = d.depthTest ? 1 : 0; on != state_.depthTest) {
      if (on)
        glEnable(GL_DEPTH_TEST);
      else
        glDisable(GL_DEPTH_TEST);
      state_.depthTest = on;
    }
    if (!state_.depthFuncSet) {
      glDepthFunc(GL_LEQUAL);
      state_.depthFuncSet = true;
    }
    if (int on = d.depthWrite ? 1 : 0; on != state_.depthWrite) {
      glDepthMask(on ? GL_TRUE : GL_FALSE);
      state_.depthWrite = on;
    }
    if (int on = d.colorWrite ? 1 : 0; on != state_.colorWrite) {
      GLboolean color = on ? GL_TRUE : GL_FALSE;
      glColorMask(color, color, color, GL_TRUE);
      state_.colorWrite = on;
    }
    if (!state_.depthBiasKnown || d.depthBias != state_.depthBias) {
      if (d.depthBias != 0) {
        if (!state_.depthBiasKnown || state_.depthBias == 0) glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(d.depthBias, d.depthBias);
      } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
      }
      state_.depthBias = d.depthBias;
      state_.depthBiasKnown = true;
    }
  }

  void ApplyBindings(const Bindings& b) override {
    if (!current_) return;
    indexed_ = buffers_.Get(b.indices.id) != nullptr;
    if (buffers_.Get(b.vertices.id)) {
      BindVertexArray(VertexArrayFor(b));
    } else if (GlBuffer* i = buffers_.Get(b.indices.id)) {
      BindVertexArray(vao_);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, i->id);
    }
    for (int unit = 0; unit < kMaxSamplers; ++unit) {
      if (!b.textures[unit]) continue;
      if (GlTexture* t = textures_.Get(b.textures[unit].id)) BindTexture(unit, t->id);
    }
  }

  void SetUniform(int uniform, UniformType type, const float* v, int count) override {
    if (!current_ || uniform < 0 || uniform >= kMaxUniforms) return;
    GLint loc = current_->uniforms[uniform];
    if (loc < 0) return;
    if (!ChangesUniform(loc, type, v, count)) return;
    switch (type) {
      case UniformType::Float:
        glUniform1fv(loc, count, v);
        break;
      case UniformType::Vec2:
        glUniform2fv(loc, count, v);
        break;
      case UniformType::Vec3:
        glUniform3fv(loc, count, v);
        break;
      case UniformType::Vec4:
        glUniform4fv(loc, count, v);
        break;
      case UniformType::Mat3:
        glUniformMatrix3fv(loc, count, GL_FALSE, v);
        break;
      case UniformType::Mat4:
        glUniformMatrix4fv(loc, count, GL_FALSE, v);
        break;
      case UniformType::Int:
        glUniform1i(loc, static_cast<GLint>(v[0]));
        break;
    }
  }

  void Draw(int first, int count) override {
    if (!current_ || count <= 0) return;
    GLenum mode = current_->desc.primitive == Primitive::Lines ? GL_LINES : GL_TRIANGLES;
    if (indexed_)
      glDrawElements(mode, count, GL_UNSIGNED_SHORT,
                     reinterpret_cast<const void*>(static_cast<size_t>(first) * 2));
    else
      glDrawArrays(mode, first, count);
    ++stats_.draws;
    stats_.elements += count;
  }

  void ApplyScissor(const PixelRect* area) override {
    if (!area) {
      glDisable(GL_SCISSOR_TEST);
      return;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(area->x, area->y, std::max(area->width, 0), std::max(area->height, 0));
  }

  void EndPass() override {}

  void ContextRestored() override {
    // The old names died with the context; deleting them now would only raise GL errors.
    buffers_ = {};
    textures_ = {};
    targets_ = {};
    pipelines_ = {};
    programs_.clear();
    unresolved_.clear();
    vertexArrays_.clear();
    current_ = nullptr;
    indexed_ = false;
    SetUpContext();
  }

  bool ReadPixels(int width, int height, uint8_t* rgba) override {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return glGetError() == GL_NO_ERROR;
  }

 private:
  void SetUpContext() {
    state_ = {};
    glGenVertexArrays(1, &vao_);
    BindVertexArray(vao_);
    glFrontFace(GL_CW);  // the meshes wind clockwise seen from outside (left-handed world)
  }

  // Uploads bind the buffer outside every mesh's vertex array: binding an index buffer would
  // otherwise change the bound array's.
  void BindForUpload(const GlBuffer& b) {
    if (b.target == GL_ELEMENT_ARRAY_BUFFER) {
      BindVertexArray(vao_);
    } else if (state_.arrayBuffer == b.id) {
      return;
    } else {
      state_.arrayBuffer = b.id;
    }
    glBindBuffer(b.target, b.id);
  }

  void BindVertexArray(GLuint id) {
    if (state_.vertexArray == id) return;
    glBindVertexArray(id);
    state_.vertexArray = id;
  }

  int ActiveUnit() {
    if (state_.activeUnit < 0) {
      glActiveTexture(GL_TEXTURE0);
      state_.activeUnit = 0;
    }
    return state_.activeUnit;
  }

  void BindTexture(int unit, GLuint id) {
    if (state_.textures[unit] == id) return;
    if (state_.activeUnit != unit) {
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
      state_.activeUnit = unit;
    }
    glBindTexture(GL_TEXTURE_2D, id);
    state_.textures[unit] = id;
  }

  void UseProgram(GLuint id) {
    if (state_.program == id) return;
    glUseProgram(id);
    state_.program = id;
  }

  // Whether setting `v` changes what the current program's uniform at `loc` holds (recording
  // the new value when it does).
  bool ChangesUniform(GLint loc, UniformType type, const float* v, int count) {
    GlProgram* program = FindProgram(current_->program);
    if (!program) return true;
    size_t n = static_cast<size_t>(Components(type)) * static_cast<size_t>(std::max(count, 1));
    GlUniformValue* slot = nullptr;
    for (GlUniformValue& u : program->values)
      if (u.location == loc) slot = &u;
    if (!slot) {
      slot = &program->values.emplace_back();
      slot->location = loc;
    } else if (slot->value.size() == n &&
               std::memcmp(slot->value.data(), v, n * sizeof(float)) == 0) {
      return false;
    }
    slot->value.assign(v, v + n);
    return true;
  }

  int LayoutOf(const PipelineDesc& desc) {
    GlLayout layout;
    layout.stride = desc.stride;
    // Only the attributes before the list's end count, as ApplyBindings reads them.
    for (int i = 0; i < kMaxAttributes; ++i) {
      const VertexAttribute& a = desc.attributes[i];
      if (a.location < 0 || a.components == 0) continue;
      layout.attributes[i] = a;
    }
    for (size_t i = 0; i < layouts_.size(); ++i)
      if (layouts_[i] == layout) return static_cast<int>(i);
    layouts_.push_back(layout);
    return static_cast<int>(layouts_.size()) - 1;
  }

  // The vertex array of the current pipeline's layout over `b`'s buffers, made on first use.
  GLuint VertexArrayFor(const Bindings& b) {
    int layout = current_->layout;
    for (const GlVertexArray& a : vertexArrays_)
      if (a.vertices == b.vertices.id && a.indices == b.indices.id && a.offset == b.vertexOffset &&
          a.layout == layout)
        return a.id;
    GlVertexArray made;
    made.vertices = b.vertices.id;
    made.indices = b.indices.id;
    made.offset = b.vertexOffset;
    made.layout = layout;
    glGenVertexArrays(1, &made.id);
    BindVertexArray(made.id);
    GlBuffer* v = buffers_.Get(b.vertices.id);
    glBindBuffer(GL_ARRAY_BUFFER, v->id);
    state_.arrayBuffer = v->id;
    const GlLayout& l = layouts_[static_cast<size_t>(layout)];
    for (const VertexAttribute& a : l.attributes) {
      if (a.location < 0 || a.components == 0) continue;
      glEnableVertexAttribArray(static_cast<GLuint>(a.location));
      const void* offset =
          reinterpret_cast<const void*>(b.vertexOffset + static_cast<size_t>(a.offset));
      if (a.type == AttributeType::UByteNorm)
        glVertexAttribPointer(static_cast<GLuint>(a.location), a.components, GL_UNSIGNED_BYTE,
                              GL_TRUE, l.stride, offset);
      else
        glVertexAttribPointer(static_cast<GLuint>(a.location), a.components, GL_FLOAT, GL_FALSE,
                              l.stride, offset);
    }
    if (GlBuffer* i = buffers_.Get(b.indices.id)) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, i->id);
    vertexArrays_.push_back(made);
    return made.id;
  }

  template <class Which>
  void DeleteVertexArrays(Which which) {
    for (size_t i = 0; i < vertexArrays_.size();) {
      if (!which(vertexArrays_[i])) {
        ++i;
        continue;
      }
      if (state_.vertexArray == vertexArrays_[i].id) BindVertexArray(vao_);
      glDeleteVertexArrays(1, &vertexArrays_[i].id);
      vertexArrays_[i] = vertexArrays_.back();
      vertexArrays_.pop_back();
    }
  }

  GLuint Compile(GLenum kind, const char* body) {
    // GLSL 3.30 accepts the ES precision statements and otherwise reads the same language.
    const char* header =
        es_ ? "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n"
            : "#version 330 core\n";
    const char* sources[2] = {header, body};
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 2, sources, nullptr);
    glCompileShader(shader);
    return shader;
  }

  // Reads the program's status once (waiting for it to be built) and, when it links, looks
  // up the pipeline's uniforms; a pipeline whose program failed names nothing afterwards.
  bool Resolve(SlotId id) {
    GlPipeline* p = pipelines_.Get(id);
    GlProgram* program = FindProgram(p->program);
    p->pending = false;
    if (!program->checked) {
      program->checked = true;
      GLint linked = 0;
      glGetProgramiv(program->id, GL_LINK_STATUS, &linked);
      program->ok = linked != 0;
      if (!program->ok) {
        char info[1024] = {};
        bool compiled = true;
        for (GLuint shader : {program->vs, program->fs}) {
          GLint ok = 0;
          glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
          if (ok) continue;
          glGetShaderInfoLog(shader, sizeof(info) - 1, nullptr, info);
          LogError(std::string("<GlDevice>shader failed: ") + info);
          compiled = false;
        }
        if (compiled) {
          glGetProgramInfoLog(program->id, sizeof(info) - 1, nullptr, info);
          LogError(std::string("<GlDevice>link failed: ") + info);
        }
      }
      glDeleteShader(program->vs);
      glDeleteShader(program->fs);
      program->vs = program->fs = 0;
    }
    if (!program->ok) {
      Release(p->program);
      pipelines_.Release(id);
      return false;
    }
    const PipelineDesc& desc = p->desc;
    UseProgram(p->program);
    for (int i = 0; i < kMaxSamplers; ++i)
      if (desc.samplers[i]) glUniform1i(glGetUniformLocation(p->program, desc.samplers[i]), i);
    for (int i = 0; i < kMaxUniforms; ++i)
      p->uniforms[i] = desc.uniforms[i] ? glGetUniformLocation(p->program, desc.uniforms[i]) : -1;
    current_ = nullptr;
    return true;
  }

  GlProgram* FindProgram(GLuint id) {
    for (GlProgram& program : programs_)
      if (program.users > 0 && program.id == id) return &program;
    return nullptr;
  }

  // One pipeline fewer uses the program; the last one deletes it.
  void Release(GLuint id) {
    GlProgram* program = FindProgram(id);
    if (!program || --program->users > 0) return;
    if (program->vs) glDeleteShader(program->vs);
    if (program->fs) glDeleteShader(program->fs);
    if (state_.program == program->id) state_.program = 0;
    glDeleteProgram(program->id);
    *program = {};
  }

  bool es_;
  GLuint vao_ = 0;  // bound for uploads and draws without a vertex buffer
  GlState state_;
  std::vector<GlLayout> layouts_;
  std::vector<GlVertexArray> vertexArrays_;
  HandlePool<GlBuffer> buffers_;
  HandlePool<GlTexture> textures_;
  HandlePool<GlTarget> targets_;
  HandlePool<GlPipeline> pipelines_;
  std::vector<SlotId> unresolved_;   // pipelines whose program status has not been read
  std::vector<GlProgram> programs_;  // slots of released programs have no users
  GlPipeline* current_ = nullptr;
  bool indexed_ = false;
};

}  // namespace

std::unique_ptr<Device> CreateGlDevice() {
#ifdef __EMSCRIPTEN__
  // WebGL 2 always speaks GLSL ES 3.00. Its version string is not asked for: the browser reads
  // it from the GPU process, and the program would wait there for the context's set-up.
  if (emscripten_webgl_get_current_context() == 0) {
    LogError("<GlDevice>no current GL context");
    return nullptr;
  }
  return std::make_unique<GlDevice>(true);
#else
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version) {
    LogError("<GlDevice>no current GL context");
    return nullptr;
  }
  return std::make_unique<GlDevice>(std::strstr(version, "OpenGL ES") != nullptr);
#endif
}

}  // namespace qt::render
