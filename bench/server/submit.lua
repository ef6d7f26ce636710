-- Posts each prepared submission once: the bodies file holds one JSON body a line; thread i of n
-- takes lines i, i + n, ... and stops once its share is answered. Set by the benchmark through the
-- environment: BODIES (the file) and THREADS (wrk's -t); with RATE (requests a second) and
-- CONNECTIONS (wrk's -c), each connection waits CONNECTIONS / RATE seconds before each request,
-- so that together they send at that fixed rate rather than as fast as they are answered.
local counter = 0

function setup(thread)
  thread:set("id", counter)
  counter = counter + 1
end

function init(args)
  local n = tonumber(os.getenv("THREADS"))
  bodies = {}
  local line = 0
  for body in io.lines(os.getenv("BODIES")) do
    if line % n == id then
      table.insert(bodies, body)
    end
    line = line + 1
  end
  position = 0
  answered = 0
  local rate = tonumber(os.getenv("RATE") or "")
  pause = rate and math.floor(1000 * tonumber(os.getenv("CONNECTIONS")) / rate + 0.5) or 0
  wrk.method = "POST"
  wrk.path = "/api/results"
  wrk.headers["Content-Type"] = "application/json"
end

-- Once its share is sent, a connection waits (longer than any run) instead of sending more, so
-- that the thread stops only when every body sent has been answered: stopping with a body still
-- on its way would cut it off.
function delay()
  if position >= #bodies then
    return 600000
  end
  return pause
end

function request()
  -- wrk calls the first thread's request() once more than it sends, to look at the request's
  -- form: that first call takes no body of the share.
  if id == 0 and not looked then
    looked = true
    return wrk.format(nil, nil, nil, bodies[1])
  end
  position = position + 1
  -- Never past the share; a body sent twice would only be a retry, answered from the store.
  return wrk.format(nil, nil, nil, bodies[math.min(position, #bodies)])
end

function response(status, headers, body)
  answered = answered + 1
  if answered >= #bodies then
    wrk.thread:stop()
  end
end

function done(summary, latency, requests)
  io.write(string.format("run: %d requests in %.3f s; latency median %.2f ms, p99 %.2f ms\n",
    summary.requests, summary.duration / 1e6, latency:percentile(50) / 1000, latency:percentile(99) / 1000))
  local e = summary.errors
  io.write(string.format("errors: connect %d, read %d, write %d, status %d, timeout %d\n",
    e.connect, e.read, e.write, e.status, e.timeout))
end
