// Linked into every page on the framework (--pre-js): the save folder,
// /libsdl (where SDL_GetPrefPath puts a program's folder on the web), is
// the browser's IndexedDB (IDBFS), read back before main runs, so that
// what a page saved is there after a reload. Without IndexedDB (refused
// by the browser) the folder stays in memory; saves then report it.
Module['preRun'] = Module['preRun'] || [];
if (typeof Module['preRun'] === 'function') Module['preRun'] = [Module['preRun']];
Module['preRun'].push(function () {
  try {
    FS.mkdir('/libsdl');
    FS.mount(IDBFS, {}, '/libsdl');
  } catch (e) {
    console.warn('The save folder is in memory only: ' + e);
    return;
  }
  addRunDependency('lumorb-save-folder');
  FS.syncfs(true, function (error) {
    if (error) console.warn('The save folder could not be read from IndexedDB: ' + error);
    removeRunDependency('lumorb-save-folder');
  });
});
