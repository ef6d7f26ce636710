-- Posts each prepared submission once: the bodies file holds one JSON body a line; thread i of n
-- takes lines i, i + n, ... and stops once its share is answered. Set by the benchmark through the
-- environment: BODIES (the file) and THREADS (wrk's -t).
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
  wrk.method = "POST"
  wrk.path = "/api/results"
  wrk.headers["Content-Type"] = "application/json"
end

function request()
  position = position + 1
  -- Past its share a thread asks for the cheapest answer until it has stopped.
  if position > #bodies then
    return wrk.format("GET", "/healthz", {}, nil)
  end
  return wrk.format(nil, nil, nil, bodies[position])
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
end
