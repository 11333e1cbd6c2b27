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
});
