#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 and writes the body of one POST /result to a file, then keeps serving.
Ends by itself after the given number of seconds."""
import http.server, sys, threading, functools

folder, port_file, result_file, lifetime = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])

class Handler(http.server.SimpleHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', 0)))
        with open(result_file + '.part', 'wb') as f:
            f.write(body)
        import os
        os.replace(result_file + '.part', result_file)
        self.send_response(204)
        self.end_headers()
    def log_message(self, *args):
        pass

server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Handler, directory=folder))
with open(port_file, 'w') as f:
    f.write(str(server.server_address[1]))
threading.Timer(lifetime, server.shutdown).start()
server.serve_forever()
