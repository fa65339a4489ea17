// The site's service worker. It keeps every file of one release in a cache
// of its own, fetched past the browser's HTTP cache so that a release never
// mixes with files of the one before, and answers from that cache first: once
// installed, the app opens and runs with no network at all.
//
// A new release is a new worker script (its identity below changes with
// every file of the site), which the browser finds when the app is opened.
// It installs beside the running one and waits: the open page stays the
// release it started as, whatever it is in the middle of, and the new one
// takes over when the app is next opened after every page of it has closed.
// Only then are the caches of older releases deleted.
//
// The build writes the two lines below: the release (version and a hash of
// the site's files) and the files, relative to this script's folder, which
// is the site's.
const RELEASE = "";
const FILES = [];

// Caches belong to the origin, not the folder: a copy of the site in another
// folder of the same server has a cache of its own and keeps it.
const PREFIX = "fibreid " + registration.scope + " ";
const CACHE = PREFIX + RELEASE;

self.addEventListener("install", event => {
  event.waitUntil(
    caches
      .open(CACHE)
      .then(cache => cache.addAll(FILES.map(name => new Request(new URL(name, location), {cache: "reload"}))))
  );
});

self.addEventListener("activate", event => {
  event.waitUntil(
    caches
      .keys()
      .then(keys => Promise.all(keys.filter(k => k.startsWith(PREFIX) && k !== CACHE).map(k => caches.delete(k))))
  );
});

// The page is kept as the site's folder, and also answers for "index.html";
// a query changes nothing.
self.addEventListener("fetch", event => {
  if (event.request.method !== "GET") return;
  const url = new URL(event.request.url);
  url.search = "";
  const key = url.href === registration.scope + "index.html" ? registration.scope : url.href;
  event.respondWith(caches.open(CACHE).then(async cache => (await cache.match(key)) || fetch(event.request)));
});
