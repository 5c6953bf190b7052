// The Windows half of the page glue: the handler that channel_glue.js posts through, over
// WebView2's window.chrome.webview. The shell injects it with the glue; the chromium suite
// (page/e2e/webview2.test.ts) runs this same file over a stand-in chrome.webview.
//
// WebView2 posts a reply to whatever document is current, so each post goes in an envelope,
// "<mark> <post> <text>": this document's random mark and the post's number. A reply comes back
// as "<mark> <post> <reply>" and settles that post in this document only (a reload while a command
// runs leaves the old document's replies unmatched). A drop's files reach the host only as a
// message's additional objects: with `drops`, files dropped on the page go as "<mark> 0 <key>drop".
// eslint-disable-next-line no-unused-vars
function yanhaiWebView2Channel(key, drops) {
  'use strict';
  const channel = window.chrome && window.chrome.webview;
  if (!channel) return undefined;
  const mark = Array.from(crypto.getRandomValues(new Uint8Array(16)), (b) =>
    b.toString(16).padStart(2, '0'),
  ).join('');
  const waiting = new Map();
  let next = 1;
  channel.addEventListener('message', (event) => {
    const data = event.data;
    if (typeof data !== 'string' || !data.startsWith(mark + ' ')) return;
    const rest = data.slice(mark.length + 1);
    const space = rest.indexOf(' ');
    const settle = waiting.get(rest.slice(0, space));
    if (settle) settle(rest.slice(space + 1));
  });
  if (drops) {
    const files = (event) =>
      event.dataTransfer && Array.from(event.dataTransfer.types || []).includes('Files');
    window.addEventListener('dragover', (event) => {
      if (files(event)) event.preventDefault();
    });
    window.addEventListener('drop', (event) => {
      if (!files(event)) return;
      event.preventDefault();
      channel.postMessageWithAdditionalObjects(
        mark + ' 0 ' + key + 'drop',
        event.dataTransfer.files,
      );
    });
  }
  return {
    postMessage(text) {
      return new Promise((resolve) => {
        const post = String(next++);
        waiting.set(post, (reply) => {
          waiting.delete(post);
          resolve(reply);
        });
        channel.postMessage(mark + ' ' + post + ' ' + text);
      });
    },
  };
}
