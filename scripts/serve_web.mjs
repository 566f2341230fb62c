// Serves the web build's site folder over http, on the loopback address unless told
// otherwise, compressing text and wasm as a static host would. Used by play.sh and by the
// browser tests.
//
//   node scripts/serve_web.mjs SITE_DIR [--port 8080] [--host 127.0.0.1]
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.data': 'application/octet-stream',
};
const COMPRESSED = new Set(['.html', '.js', '.mjs', '.css', '.json', '.webmanifest', '.wasm',
                            '.svg', '.data']);

// Starts serving `root`; resolves to { server, url } once it listens. Port 0 picks a free one.
// `onSend(pathname, status, bytes)` hears of every answer, with the bytes of its body.
export function serve(root, { host = '127.0.0.1', port = 0, onSend = null } = {}) {
  const base = path.resolve(root);
  const gzipped = new Map();  // path -> { mtimeMs, body }
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    if (onSend) {
      const end = response.end.bind(response);
      response.end = (body, ...rest) => {
        onSend(url.pathname, response.statusCode, body ? Buffer.byteLength(body) : 0);
        return end(body, ...rest);
      };
    }
    let file;
    try {
      file = path.join(base, decodeURIComponent(url.pathname));
    } catch {
      file = null;  // a malformed escape
    }
    if (!file || (file !== base && !file.startsWith(base + path.sep))) {
      response.writeHead(403).end();
      return;
    }
    fs.stat(file, (error, stat) => {
      if (!error && stat.isDirectory()) {
        file = path.join(file, 'index.html');
        stat = fs.existsSync(file) ? fs.statSync(file) : null;
      }
      const missing = error || !stat || !stat.isFile();
      if (missing || (request.method !== 'GET' && request.method !== 'HEAD')) {
        response.writeHead(missing ? 404 : 405, { 'Content-Type': 'text/plain' });
        response.end(missing ? 'not found\n' : 'method not allowed\n');
        return;
      }
      const ext = path.extname(file);
      // Revalidated on every use, so a rebuilt file is never served stale, and answered with
      // 304 when unchanged, so that revalidating costs no download.
      const tag = `W/"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}"`;
      const headers = {
        'Content-Type': TYPES[ext] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        'ETag': tag,
        'Vary': 'Accept-Encoding',
      };
      if (request.headers['if-none-match'] === tag) {
        response.writeHead(304, headers);
        response.end();
        return;
      }
      let body = fs.readFileSync(file);
      if (COMPRESSED.has(ext) && /\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
        let cached = gzipped.get(file);
        if (!cached || cached.mtimeMs !== stat.mtimeMs) {
          cached = { mtimeMs: stat.mtimeMs, body: zlib.gzipSync(body, { level: 9 }) };
          gzipped.set(file, cached);
        }
        body = cached.body;
        headers['Content-Encoding'] = 'gzip';
      }
      headers['Content-Length'] = body.length;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const address = server.address();
      resolve({ server, url: `http://${host}:${address.port}/` });
    });
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const option = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 && i + 1 < args.length ? args.splice(i, 2)[1] : fallback;
  };
  const port = Number(option('--port', '8080'));
  const host = option('--host', '127.0.0.1');
  if (args.length !== 1 || !Number.isInteger(port)) {
    console.error('usage: node scripts/serve_web.mjs SITE_DIR [--port 8080] [--host 127.0.0.1]');
    process.exit(2);
  }
  const { url } = await serve(args[0], { host, port });
  console.log(`Quarterturn is served on ${url} (Ctrl-C stops it)`);
}
