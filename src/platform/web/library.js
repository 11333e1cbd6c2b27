// The page's own functions that the game calls from C++.
mergeInto(LibraryManager.library, {
  lanerush_open_address: function(url) {
    return window.open(UTF8ToString(url), '_blank') ? 1 : 0;
  },
  lanerush_screen_angle: function() {
    const angle = (screen.orientation && screen.orientation.angle) || window.orientation || 0;
    return angle | 0;
  },
  lanerush_audio_running: function() {
    const audio = Module.SDL2 && Module.SDL2.audioContext;
    return audio && audio.state === 'running' ? 1 : 0;
  },
  // SDL's audio calls these, which only the toolchain's own copy of SDL brings in.
  lanerush_keep_files__deps: ['$autoResumeAudioContext', '$dynCall'],
  lanerush_keep_files: function() {
    if (Module.lanerushKeepFiles) Module.lanerushKeepFiles();
  },

  // A phone's page: held upright, the graphics lost and back, sharing.
  lanerush_page_upright: function() {
    return Module.lanerushUpright && Module.lanerushUpright() ? 1 : 0;
  },
  // The page's env(safe-area-inset-*), as the page last measured them.
  lanerush_safe_inset: function(side) {
    const insets = Module.lanerushInsets;
    return insets && isFinite(insets[side]) ? insets[side] : 0;
  },
  lanerush_touch_screen: function() {
    return matchMedia('(pointer: coarse)').matches ? 1 : 0;
  },
  lanerush_enable_gl_extensions__deps: ['$GL'],
  lanerush_enable_gl_extensions: function() {
    const gl = GL.currentContext && GL.currentContext.GLctx;
    if (gl) (gl.getSupportedExtensions() || []).forEach((name) => gl.getExtension(name));
  },
  // Hands a text to the system's share sheet, else to the clipboard; the
  // game hears which through lanerush_share_done. 0 when neither exists.
  lanerush_share: function(subject, text) {
    return Module.lanerushShare && Module.lanerushShare(UTF8ToString(subject), UTF8ToString(text)) ? 1 : 0;
  },
});
